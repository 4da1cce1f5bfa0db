// IP value conversion between the file's forms and the internal
// chargeability, and rounding of a number the way it prints.
//
// iptype: 1 chargeability (mV/V or msec), 2 metal factor, 3 percent
// frequency effect at the frequencies ipparam1 < ipparam2 (Hz), 4 phase angle
// (milliradians); ipscale is the file unit per unit chargeability (1000, or
// 1537.8788 for msec measured with ASP).
#pragma once

// The value chgtoip gives for a percent frequency effect that cannot be
// formed (a chargeability of 1 or more with unusable frequencies).
constexpr float kIpNoValue = 999.0f;

// Chargeability (a fraction) of the IP value v of a datum with apparent
// resistivity ares (ohm.m).
float iptochg(float v, float ares, int iptype, float ipparam1, float ipparam2, float ipscale);
// The same with the scale of the data set in memory (survey.ipscale).
float iptochg(float v, float ares, int iptype, float ipparam1, float ipparam2);

// IP value in the data set's form of the chargeability m; kIpNoValue when a
// percent frequency effect cannot be formed.
float chgtoip(float m, float ares, int iptype, float ipparam1, float ipparam2, float ipscale);
float chgtoip(float m, float ares, int iptype, float ipparam1, float ipparam2);

// x printed with "%.1f", "%.3f" or "%.4f" and read back as a number: the
// float nearest to the printed decimal.
float round1(float x);
float round3(float x);
float round4(float x);
