// The flatness filters' reference: the dense F = Cv^T Wv Cv + Ch^T Wh Ch built
// in double precision from a block layout with the rules of each variant, and
// the stored triangle read back into a dense matrix.
#pragma once

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <vector>

#include "data/numeric.h"
#include "forward/modelgeometry.h"
#include "lsq/flatfilter.h"

namespace flattest {

// A layout as boundary lists: per layer the m + 1 boundaries of its m blocks.
struct DenseLayout {
  std::vector<std::vector<double>> bounds;

  int nlayers() const { return static_cast<int>(bounds.size()); }
  int blocks(int layer) const { return static_cast<int>(bounds[layer].size()) - 1; }  // 0-based layer
  int first(int layer) const {  // 0-based number of the first block of a 0-based layer
    int b = 0;
    for (int l = 0; l < layer; ++l) b += blocks(l);
    return b;
  }
  int n() const { return first(nlayers()); }

  // The layout held by a model table: the float table of the general array,
  // else the integer one.
  static DenseLayout of(const ModelGeometry& g, bool general) {
    DenseLayout d;
    for (int l = 1; l <= g.nlayers; ++l) {
      d.bounds.emplace_back();
      for (int k = 1; k <= g.nblay[l - 1] + 1; ++k) {
        const int64_t at = cmidx(k, l, g.stride);
        d.bounds.back().push_back(general ? g.xblockf[at] : g.xblock[at]);
      }
    }
    return d;
  }
};

// How the rows are formed and weighted.
struct DenseRules {
  double vhratio = 1, dampdepth = 1;
  int robust = 0;  // 0 none, 1, or 2 with the extra term 2c^2 / (c^2 + rho^2)^2
  double cutoff = 0;
  const std::vector<float>* model = nullptr;
  const std::vector<float>* region = nullptr;  // per-block row weights
  const std::vector<int>* group = nullptr;     // rows link only blocks of one group
  double refdamp = 0, refvalue = 0;            // reference term on the diagonal
  FlatFilterSides sides = FlatFilterSides::surface;
};

// Side factors as the three sets state them: the end rows, the second to
// fourth from either end, and for the row and group sets the rows next to
// the bottom of the model.
inline double sidevertical(FlatFilterSides sides, int k, int m, bool reachesbottom) {
  double e = 1;
  if (sides == FlatFilterSides::surface) {
    if (k == 1 || k == m) return 1.1f;
    if (m >= 5 && (k == 2 || k == m - 1)) e = 1.05f;
    if (m > 6 && (k == 3 || k == m - 2)) e = 1.025f;
    if (m > 8 && (k == 4 || k == m - 3)) e = 1.01f;
    return e;
  }
  const bool row = sides == FlatFilterSides::row;
  if (k == 1 || k == m) {
    e = row ? 1.025f : 1.05f;
  } else {
    if (m >= 5 && (k == 2 || k == m - 1)) e = row ? 1.05f : 1.15f;
    if (m > 6 && (k == 3 || k == m - 2)) e = row ? 1.025f : 1.12f;
    if (m > 8 && (k == 4 || k == m - 3)) e = row ? 1.01f : 1.1f;
  }
  if (reachesbottom) {
    if (k == 2) e = 1.25f;
    if (k == 1) e = 1.5f;
    if (k == m) e = 1.5f;
    if (k == m - 1) e = 1.25f;
  }
  return e;
}

inline double sidehorizontal(FlatFilterSides sides, int k, int m, bool bottom) {
  double h = 1;
  if (sides == FlatFilterSides::surface) {
    if (k == 1 || k == m - 1) return 1.2f;
    if (m >= 5 && (k == 2 || k == m - 2)) h = 1.15f;
    if (m > 6 && (k == 3 || k == m - 3)) h = 1.12f;
    if (m > 8 && (k == 4 || k == m - 4)) h = 1.1f;
    return h;
  }
  if (k == 1 || k == m - 1) {
    h = bottom ? 1.25f : 1.15f;
  } else {
    if (m >= 5 && (k == 2 || k == m - 2)) h = 1.15f;
    if (m > 6 && (k == 3 || k == m - 3)) h = 1.12f;
    if (m > 8 && (k == 4 || k == m - 4)) h = 1.1f;
  }
  if (bottom) {
    if (k == 2) h = 1.5f;
    if (k == 1) h = 2.5f;
    if (k == m - 1) h = 2.5f;
    if (k == m - 2) h = 1.5f;
  }
  return h;
}

// The three terms of F apart: vertical, horizontal and the reference diagonal.
struct DenseFilter {
  Eigen::MatrixXd vertical, horizontal, reference;
  Eigen::MatrixXd total() const { return vertical + horizontal + reference; }
};

inline DenseFilter densefilter(const DenseLayout& g, const DenseRules& r) {
  const int n = g.n();
  Eigen::MatrixXd cv = Eigen::MatrixXd::Zero(n, n), ch = Eigen::MatrixXd::Zero(n, n);
  const double h2 = r.vhratio * r.vhratio;
  const double av = std::sqrt(h2 / (h2 + 1)), ah = std::sqrt(1 / (h2 + 1));
  auto linked = [&](int a, int b) { return !r.group || (*r.group)[a] == (*r.group)[b]; };
  double depthweight = 1;
  for (int l = 0; l < g.nlayers(); ++l) {
    const int m = g.blocks(l);
    for (int k = 1; k <= m; ++k) {
      const int b = g.first(l) + k - 1;
      if (k < m && linked(b, b + 1)) {
        const double h = sidehorizontal(r.sides, k, m, l + 1 == g.nlayers()) * ah * depthweight;
        ch(b, b) = -h;
        ch(b, b + 1) = h;
      }
      if (l + 1 < g.nlayers()) {
        const double x0 = g.bounds[l][k - 1], x1 = g.bounds[l][k];
        std::vector<int> below;
        for (int kk = 1; kk <= g.blocks(l + 1); ++kk) {
          const double y0 = g.bounds[l + 1][kk - 1], y1 = g.bounds[l + 1][kk];
          const int c = g.first(l + 1) + kk - 1;
          if (std::max(x0, y0) < std::min(x1, y1) && linked(b, c)) below.push_back(c);
        }
        const double v = sidevertical(r.sides, k, m, l + 2 == g.nlayers()) * av * depthweight;
        if (!r.group || !below.empty()) cv(b, b) = -v;
        for (int c : below) cv(b, c) = v / below.size();
      }
    }
    depthweight *= std::sqrt(r.dampdepth);
  }
  auto rowweights = [&](const Eigen::MatrixXd& c) {
    Eigen::VectorXd w = Eigen::VectorXd::Ones(n);
    for (int i = 0; i < n; ++i) {
      if (r.robust) {
        double rho = 0;
        for (int j = 0; j < n; ++j) rho += c(i, j) * (*r.model)[j];
        const double s = r.cutoff * r.cutoff + rho * rho;
        w[i] = 1 / std::sqrt(s);
        if (r.robust == 2) w[i] += 2 * r.cutoff * r.cutoff / (s * s);
      }
      if (r.region) w[i] *= (*r.region)[i];
    }
    return w;
  };
  DenseFilter f;
  f.vertical = cv.transpose() * rowweights(cv).asDiagonal() * cv;
  f.horizontal = ch.transpose() * rowweights(ch).asDiagonal() * ch;
  f.reference = Eigen::MatrixXd::Zero(n, n);
  for (int i = 0; i < n; ++i) {
    const double d = r.robust ? (*r.model)[i] - r.refvalue : 0;
    f.reference(i, i) = r.refdamp / (r.robust ? std::sqrt(r.cutoff * r.cutoff + d * d) : 1.0);
  }
  return f;
}

// The stored triangle as a dense symmetric matrix; checks the row-form rules.
inline Eigen::MatrixXd unpack(const FlatFilter& f, int n, bool lower) {
  Eigen::MatrixXd m = Eigen::MatrixXd::Zero(n, n);
  EXPECT_EQ(f.frow[0], 1);
  for (int i = 1; i <= n; ++i) {
    for (int k = f.frow[i - 1]; k < f.frow[i]; ++k) {
      const int c = f.fcol[k - 1];
      if (k > f.frow[i - 1]) {
        EXPECT_GT(c, f.fcol[k - 2]) << "row " << i;
      }
      EXPECT_TRUE(lower ? c <= i : c >= i) << "row " << i << " column " << c;
      EXPECT_NE(f.fval[k - 1], 0.0f);
      m(i - 1, c - 1) = m(c - 1, i - 1) = f.fval[k - 1];
    }
  }
  EXPECT_EQ(f.fcap, f.klnz() + 1);
  return m;
}

}  // namespace flattest
