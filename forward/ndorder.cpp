// Five-point grid graph and its nested-dissection ordering (GENND with FNDSEP,
// FNROOT, ROOTLS and REVRSE of George and Liu).
#include <algorithm>

#include "forward/sparsesolve.h"

namespace {

// Rooted level structure of the unmasked component of root (breadth first).
// Level l holds ls[xls[l] .. xls[l+1]-1]; *nlvl levels.
void rootls(int root, const int* xadj, const int* adjncy, int* mask, int* nlvl, int* xls, int* ls) {
  mask[root] = 0;
  ls[1] = root;
  *nlvl = 0;
  int lvlend = 0;
  int ccsize = 1;
  for (;;) {
    int lbegin = lvlend + 1;
    lvlend = ccsize;
    ++*nlvl;
    xls[*nlvl] = lbegin;
    for (int i = lbegin; i <= lvlend; ++i) {
      int node = ls[i];
      for (int j = xadj[node]; j < xadj[node + 1]; ++j) {
        int nbr = adjncy[j];
        if (mask[nbr] != 0) {
          ls[++ccsize] = nbr;
          mask[nbr] = 0;
        }
      }
    }
    if (ccsize - lvlend <= 0) break;
  }
  xls[*nlvl + 1] = lvlend + 1;
  for (int i = 1; i <= ccsize; ++i) mask[ls[i]] = 1;
}

// Pseudo-peripheral node of root's component: from the last level, take the
// node with the fewest unmasked neighbours (the first met wins a tie) until
// the number of levels stops growing.
void fnroot(int* root, const int* xadj, const int* adjncy, int* mask, int* nlvl, int* xls, int* ls) {
  rootls(*root, xadj, adjncy, mask, nlvl, xls, ls);
  int ccsize = xls[*nlvl + 1] - 1;
  if (*nlvl == 1 || *nlvl == ccsize) return;
  for (;;) {
    int jstrt = xls[*nlvl];
    int mindeg = ccsize;
    *root = ls[jstrt];
    if (ccsize != jstrt) {
      for (int j = jstrt; j <= ccsize; ++j) {
        int node = ls[j];
        int ndeg = 0;
        for (int k = xadj[node]; k < xadj[node + 1]; ++k)
          if (mask[adjncy[k]] > 0) ++ndeg;
        if (ndeg >= mindeg) continue;
        *root = node;
        mindeg = ndeg;
      }
    }
    int nunlvl = 0;
    rootls(*root, xadj, adjncy, mask, &nunlvl, xls, ls);
    if (nunlvl <= *nlvl) return;
    *nlvl = nunlvl;
    if (*nlvl >= ccsize) return;
  }
}

// Separator of root's component: the nodes of the middle level that have a
// neighbour in the next level, or the whole component when it has fewer than
// three levels. The separator is masked and written to sep[1..*nsep].
void fndsep(int root, const int* xadj, const int* adjncy, int* mask, int* nsep, int* sep, int* xls, int* ls) {
  int nlvl = 0;
  fnroot(&root, xadj, adjncy, mask, &nlvl, xls, ls);
  if (nlvl < 3) {
    *nsep = xls[nlvl + 1] - 1;
    for (int i = 1; i <= *nsep; ++i) {
      sep[i] = ls[i];
      mask[ls[i]] = 0;
    }
    return;
  }
  int midlvl = (nlvl + 2) / 2;
  int midbeg = xls[midlvl];
  int mp1beg = xls[midlvl + 1];
  int midend = mp1beg - 1;
  int mp1end = xls[midlvl + 2] - 1;
  // Mark the next level (mask 2; its nodes are unmasked and go back to 1).
  for (int i = mp1beg; i <= mp1end; ++i) mask[ls[i]] = 2;
  *nsep = 0;
  for (int i = midbeg; i <= midend; ++i) {
    int node = ls[i];
    for (int j = xadj[node]; j < xadj[node + 1]; ++j) {
      if (mask[adjncy[j]] != 2) continue;
      sep[++*nsep] = node;
      mask[node] = 0;
      break;
    }
  }
  for (int i = mp1beg; i <= mp1end; ++i) mask[ls[i]] = 1;
}

}  // namespace

void gridgraph(int nx, int nz, int* xadj, int* adjncy) {
  int next = 1;
  for (int r = 1; r <= nz; ++r) {
    for (int c = 1; c <= nx; ++c) {
      int node = c + nx * (r - 1);
      xadj[node] = next;
      if (r > 1) adjncy[next++] = node - nx;
      if (c > 1) adjncy[next++] = node - 1;
      if (c < nx) adjncy[next++] = node + 1;
      if (r < nz) adjncy[next++] = node + nx;
    }
  }
  xadj[nx * nz + 1] = next;
}

void gennd(int neqns, const int* xadj, const int* adjncy, int* mask, int* perm, int* xls, int* ls) {
  for (int i = 1; i <= neqns; ++i) mask[i] = 1;
  int num = 0;
  for (int i = 1; i <= neqns && num < neqns; ++i) {
    while (mask[i] != 0 && num < neqns) {
      int nsep = 0;
      // perm + num is used 1-based: the separator lands in perm[num+1 ..].
      fndsep(i, xadj, adjncy, mask, &nsep, perm + num, xls, ls);
      num += nsep;
    }
  }
  // Separators found first are numbered last.
  std::reverse(perm + 1, perm + neqns + 1);
}

void invperm(int neqns, const int* perm, int* invp) {
  for (int i = 1; i <= neqns; ++i) invp[perm[i]] = i;
}
