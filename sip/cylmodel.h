// The cylinder model: rings of annular-sector blocks round the axis of a
// cylinder with N ring electrodes, its block and node geometry and the node
// numbering of the cross-section mesh.
//
// The layout lives in ModelGeometry: nlayers = R rings (ring 1 at the
// surface, ring R the central disk), nblay 2N blocks each (block 2e - 1
// centred on electrode e, block 1 at angle 0), zd[i - 1] the outer radius of
// ring i normalised to the cylinder radius (zd[0] = 1), and in xblockf entry
// j of every ring -0.25 + 0.5 (j - 1), in electrode spacings. The ring stride
// holds 2N + 1 entries, so that the entry after the last block of a ring
// (written by the cylinder filter) stays within the ring.
#pragma once

#include "data/survey.h"
#include "forward/modelgeometry.h"

// The cylinder model is the ModelGeometry layout described above, with the
// cylinder radius cylradius and N = iss of the data set.
using CylinderModel = ModelGeometry;

// The program-wide value of pi of the ring and sector geometry.
constexpr float kCylPi = 3.14159f;

// Lays out rings of 2n blocks: the first ring firstlayer pi / n thick, each
// further ring layerfactor times the one before, while the remaining radius
// exceeds the next thickness and at most maxrings rings. Fills nblay, zd and
// the boundaries of xblockf (leading dimension stride, at least 2n), sets
// *nblocks = R 2n and returns R (0 for maxrings <= 0 or n < 1).
int setmodelcyl(float firstlayer, float layerfactor, float* xblockf, int stride, int* nblocks, int* nblay,
                int n, float* zd, int maxrings);

// The ring layout of a cylinder data set in modelgeom (N = s.iss, stride
// 2N + 1, as many rings as the tables and the block capacity hold); returns R
// for the caller to store in nlayers.
int setmodelcylgeom(SurveyData& s, float firstlayer, float layerfactor);

// Block polygons, mesh nodes and electrode marks of a model of R rings of s
// blocks (radii[i - 1] the outer radius of ring i), with perspacing blocks
// per electrode spacing (2). Polygons: 8 slots per block in block order (y
// and x), 8 points of a ring block in the element's local node order, the
// central sectors 3 points on their arc and 5 at the centre, nvert 8 or 4.
// Nodes: y and x by node number - 1 (s (3R - 1) + 1 nodes, the centre last).
// Marks: per electrode (sin t, 1.04 sin t) in marky and (cos t, 1.04 cos t)
// in markx, t the angle of its block's centre. Returns the polygons written.
int cylcorners(float* marky, float* markx, float* polyy, float* polyx, int* nvert, int s, int r,
               int perspacing, float* nodey, float* nodex, const float* radii);

// The 8 node numbers of the element of sector k in ring j (j <= tm1, the
// rings of quadrilaterals; tm1 = R - 1) of a mesh of s sectors, in the local
// order: outer corner at the sector's far ray, outer arc midpoint, outer
// corner at its near ray, radial midpoint and inner corner on the near ray,
// inner arc midpoint, inner corner and radial midpoint on the far ray.
void elemnodes(int s, int tm1, int k, int j, int nodes[8]);

// The node of electrode e (the midpoint of the outer arc of block 2e - 1) in
// a mesh of rings t.
inline int electrodenode(int e, int t) { return 2 * t + (e - 1) * 2 * (3 * t - 1); }
