// A whole results file cut at every block boundary and a few bytes either
// side of it, and what a reader must show of each cut: the places are worked
// out from the block markers of the whole text ("INVERSION RESULTS", the
// "ITERATION" lines, the sequential sections), independently of the readers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace cuttest {

// One iteration block: where its "ITERATION" line starts and the offset just
// past its last number. The text cut at c holds the block whole when c is
// beyond that offset (the number is followed by its line end).
struct Block {
  size_t start = 0, end = 0;
  int number = 0;  // 1-based among the blocks of its kind
};

struct Marks {
  size_t dataend = 0;            // just past the last number of the data part
  size_t header = 0, headerend = 0;  // "INVERSION RESULTS" and just past the header's last number
  std::vector<Block> first;      // blocks of the first series (or of every series, simultaneous)
  std::vector<Block> sections;   // sections of the later series of a sequential inversion
};

inline bool startsline(const std::string& t, size_t at) { return at == 0 || t[at - 1] == '\n'; }

// Just past the last number before `at`: line ends and blanks stepped back over.
inline size_t backover(const std::string& t, size_t at) {
  while (at > 0 && static_cast<unsigned char>(t[at - 1]) <= 32) --at;
  return at;
}

// The start of the line after the one at `at`.
inline size_t nextline(const std::string& t, size_t at) {
  const size_t nl = t.find('\n', at);
  return nl == std::string::npos ? t.size() : nl + 1;
}

// Labels that stand inside a block; any other line starting with a letter
// ends it.
inline bool blocklabel(const std::string& t, size_t at) {
  for (const char* label : {"MODEL", "LAYER", "CALCULATED"})
    if (t.compare(at, std::string(label).size(), label) == 0) return true;
  return false;
}

inline Marks marks(const std::string& t) {
  Marks m;
  m.header = t.find("INVERSION RESULTS");
  EXPECT_NE(m.header, std::string::npos);
  if (m.header == std::string::npos) return m;
  m.dataend = backover(t, m.header);
  bool sequential = false;
  size_t at = nextline(t, m.header);
  // The header runs to the first block.
  while (at < t.size() && t.compare(at, 9, "ITERATION") != 0) at = nextline(t, at);
  m.headerend = backover(t, at);
  while (at < t.size()) {
    if (t.compare(at, 10, "SEQUENTIAL") == 0) {
      sequential = true;
      at = nextline(t, at);
      continue;
    }
    if (t.compare(at, 9, "ITERATION") != 0) break;
    Block b;
    b.start = at;
    const size_t label = nextline(t, at);
    const bool ipstage = t.compare(label, 10, "MODEL I.P.") == 0;
    at = nextline(t, label);
    while (at < t.size() && !(std::isalpha(static_cast<unsigned char>(t[at])) && !blocklabel(t, at)))
      at = nextline(t, at);
    b.end = backover(t, at);
    if (ipstage) continue;  // read and dropped by the readers: not an iteration shown
    std::vector<Block>& kind = sequential ? m.sections : m.first;
    b.number = static_cast<int>(kind.size()) + 1;
    kind.push_back(b);
  }
  return m;
}

// The cuts: every block boundary (the start of each block's line, the end of
// its last number) and a few bytes either side, and the same round the data
// part and the header.
inline std::vector<size_t> cuts(const Marks& m, size_t size) {
  std::vector<size_t> places = {m.dataend, m.header, m.headerend};
  for (const std::vector<Block>* kind : {&m.first, &m.sections})
    for (const Block& b : *kind) places.insert(places.end(), {b.start, b.end});
  std::vector<size_t> out;
  for (const size_t p : places)
    for (const int d : {-3, -1, 0, 1, 2, 6})
      if (static_cast<long>(p) + d > 0 && p + d <= size) out.push_back(p + d);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The text with the model value of the first block of layer 1 in block b
// (the number after the boundary x that opens its row) replaced by value.
inline std::string plantvalue(const std::string& t, const Block& b, const std::string& value) {
  size_t at = t.find("LAYER 1", b.start);
  EXPECT_LT(at, b.end);
  at = nextline(t, nextline(t, at));  // past the label and the block count
  at = t.find(',', at) + 1;           // past the boundary x
  while (t[at] == ' ') ++at;
  size_t end = at;
  while (end < t.size() && !std::isspace(static_cast<unsigned char>(t[end]))) ++end;
  return t.substr(0, at) + value + t.substr(end);
}

// The text of a cross-borehole file with the first value of the table
// `label` ("MODEL RESISTIVITY" or "MODEL IP") of iteration `iteration`
// replaced by value: its rows start with the layer and its block count.
inline std::string plantborehole(const std::string& t, int iteration, const char* label, const std::string& value) {
  const std::string line = "ITERATION " + std::to_string(iteration);
  size_t block = t.find(line);
  while (block != std::string::npos && std::isdigit(static_cast<unsigned char>(t[block + line.size()])))
    block = t.find(line, block + 1);
  EXPECT_NE(block, std::string::npos);
  size_t at = nextline(t, t.find(label, block));
  for (int k = 0; k < 2; ++k) {  // the layer and its block count
    while (t[at] == ' ') ++at;
    while (std::isdigit(static_cast<unsigned char>(t[at]))) ++at;
  }
  while (t[at] == ' ') ++at;
  size_t end = at;
  while (end < t.size() && !std::isspace(static_cast<unsigned char>(t[end]))) ++end;
  return t.substr(0, at) + value + t.substr(end);
}

// What a reader must show of the text cut at c.
struct Expected {
  bool refused = false;  // the data part is not whole: nothing is shown
  int complete = 0;      // first-series blocks shown
  int sections = 0;      // sequential sections shown
  int inside = 0;        // the block the message box names (0: no box)
  bool insection = false;  // that block is a sequential section of the later series
  bool header = false;   // the text ends in the header of the results: the box says it ends before block 1
};

inline int wholeblocks(const std::vector<Block>& blocks, size_t c) {
  int n = 0;
  for (const Block& b : blocks)
    if (b.end < c) ++n;
  return n;
}

// The number of the block whose line and first number lie before c but not
// its last (the reader recognises a block by the four letters "ITER").
inline int cutinside(const std::vector<Block>& blocks, size_t c) {
  for (const Block& b : blocks)
    if (b.start + 4 <= c && c <= b.end) return b.number;
  return 0;
}

inline Expected expected(const Marks& m, size_t c) {
  Expected e;
  if (c <= m.dataend) {
    e.refused = true;
    return e;
  }
  e.complete = wholeblocks(m.first, c);
  e.sections = wholeblocks(m.sections, c);
  e.inside = cutinside(m.first, c);
  if (e.inside == 0) {
    e.inside = cutinside(m.sections, c);
    e.insection = e.inside > 0;
  }
  e.header = m.header + 4 <= c && c <= m.headerend;
  return e;
}

// The text of the box that names block k.
inline std::string boxstart(int k) {
  char text[64];
  std::snprintf(text, sizeof text, "The file ends inside iteration %d.\n", k);
  return text;
}

// "Iteration 1" or "Iterations 1 to n", as a box names the iterations shown.
inline std::string iterations(int n) {
  return n == 1 ? std::string("Iteration 1") : "Iterations 1 to " + std::to_string(n);
}

// The line that says which iterations of a sequential file are shown: the
// first series' `first` and the later series' `later`.
inline std::string shownline(int first, int later) {
  if (first == 0) return "It holds no complete iteration of the first time series: only the data are shown.";
  if (later == 0)
    return iterations(first) + " of the first time series " + (first == 1 ? "is" : "are") +
           " shown; the later time series hold no complete iteration.";
  std::string l = iterations(later);
  l[0] = 'i';
  return iterations(first) + " of the first time series and " + l + " of the later time series are shown.";
}

// The whole box of a text cut inside sequential section k: the first
// series' `first` iterations and the later series' `later` ones are shown.
inline std::string sectionbox(int k, int first, int later) {
  return "The file ends inside iteration " + std::to_string(k) + " of the later time series.\n" +
         shownline(first, later);
}

// The completion lines (joined by a line end) of a read of a sequential file
// cut at c where no box stops it (e as expected says): a text that ends
// before the results or a whole file is simply read; one that ends where a
// block or section ends, or in the closing sections after them, says after
// which iteration the run that wrote it ended (of the later series once it
// holds sections) and which iterations of each series are shown.
inline std::string sequentialcompletion(const Marks& m, const Expected& e, size_t c, size_t size) {
  const std::string done = "Reading of file has been completed.";
  if (c < m.header + 4 || c >= size) return done;
  const std::string ended = e.sections > 0 ? std::to_string(e.sections) + " of the later time series."
                                           : std::to_string(e.complete) + ".";
  return done + " The run that wrote it ended after iteration " + ended + "\n" + shownline(e.complete, e.sections);
}

// The message boxes of a read of the text cut as e says: the refusal of a
// cut data part, the box that names the block the text ends inside or says
// that it ends before the first, or none.
inline void checkboxes(const Expected& e, const std::vector<std::string>& boxes) {
  if (e.refused || e.inside > 0 || e.header) {
    ASSERT_EQ(boxes.size(), 1u);
    if (e.inside > 0 && e.insection) EXPECT_EQ(boxes[0], sectionbox(e.inside, e.complete, e.sections));
    else if (e.inside > 0) { EXPECT_EQ(boxes[0].rfind(boxstart(e.inside), 0), 0u) << boxes[0]; }
    if (e.header) { EXPECT_EQ(boxes[0], "The file ends before its first iteration.\nOnly the data are shown."); }
  } else {
    EXPECT_TRUE(boxes.empty()) << boxes[0];
  }
}

}  // namespace cuttest
