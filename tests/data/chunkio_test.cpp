// Chunked binary I/O: pieces at the 512 KB boundary, round trips through
// streams and descriptors, short reads and failed writes reported as short.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/chunkio.h"

namespace {

class ChunkIo : public ::testing::Test {
 protected:
  // The failure setting belongs to the whole program, not to this fixture. Turning it off here
  // keeps a test that stopped early from making the next one fail.
  void TearDown() override {
    chunkfailafter(-1);
    std::remove(path_.c_str());
  }
  // One file per test and process: ctest runs the tests side by side.
  std::string path_ = ::testing::TempDir() + "/chunkio_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                      std::to_string(::getpid()) + ".bin";
};

// Quarter steps are exact in a float at the lengths used here, so the round trips can be compared
// with ==. No two elements are equal, so a piece stored at the wrong offset shows.
std::vector<float> ramp(int n) {
  std::vector<float> v(n);
  for (int i = 0; i < n; ++i) v[i] = static_cast<float>(i) * 0.25f - 7.0f;
  return v;
}

TEST_F(ChunkIo, PiecesAtTheChunkBoundary) {
  const struct {
    int n;
    bool doubles;
    // The number of pieces, n divided by the chunk length and rounded up. At 512 KB a piece is
    // 131072 floats or 65536 doubles, so 131073 floats take two calls.
    long calls;
  } cases[] = {{0, false, 0},
               {10, false, 1},
               {kChunkFloats, false, 1},
               {kChunkFloats + 1, false, 2},
               {2 * kChunkFloats, false, 2},
               {kChunkDoubles, true, 1},
               {kChunkDoubles + 1, true, 2}};
  std::vector<double> dbuf(2 * kChunkFloats);
  std::vector<float> fbuf(2 * kChunkFloats);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    // The mode empties the file for each case, so a read cannot pick up data from a longer case
    // before it, and it also allows reading back through the same stream.
    std::FILE* f = std::fopen(path_.c_str(), "wb+");
    ASSERT_NE(f, nullptr);
    // The counters run on through the program, so each check uses the difference from a value
    // taken just before the call.
    const long calls0 = chunkcallcount(), flush0 = chunkflushcount();
    const int wrote = c.doubles ? fwritedoubles(f, dbuf.data(), c.n) : fwritefloats(f, fbuf.data(), c.n);
    EXPECT_EQ(wrote, c.n);
    EXPECT_EQ(chunkcallcount() - calls0, c.calls);
    EXPECT_EQ(chunkflushcount() - flush0, c.n > 0 ? 1 : 0);  // no flush for an empty write
    // Standard C requires repositioning between writing and reading on one stream; this also goes
    // back to the first element.
    std::rewind(f);
    const long calls1 = chunkcallcount();
    const int got = c.doubles ? freaddoubles(f, dbuf.data(), c.n) : freadfloats(f, fbuf.data(), c.n);
    EXPECT_EQ(got, c.n);
    EXPECT_EQ(chunkcallcount() - calls1, c.calls);
    std::fclose(f);
  }
}

TEST_F(ChunkIo, StreamRoundTripAcrossPieces) {
  // Two full pieces and a tail of 17, so the offsets of a second and a third piece are both
  // tested.
  const int n = 2 * kChunkFloats + 17;
  const std::vector<float> out = ramp(n);
  std::FILE* f = std::fopen(path_.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(fwritefloats(f, out.data(), n), n);
  std::fclose(f);
  f = std::fopen(path_.c_str(), "rb");
  std::vector<float> in(n, 0.0f);
  ASSERT_EQ(freadfloats(f, in.data(), n), n);
  std::fclose(f);
  EXPECT_EQ(in, out);
}

TEST_F(ChunkIo, DescriptorRoundTripReportsBytes) {
  const int n = kChunkDoubles + 3;
  std::vector<double> out(n);
  for (int i = 0; i < n; ++i) out[i] = 1.0 / (i + 1);
  int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  // The descriptor functions return bytes where the stream functions return elements: 65539
  // doubles give 524312.
  EXPECT_EQ(writedoublesw(fd, out.data(), n), int64_t{8} * n);
  ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
  std::vector<double> in(n);
  EXPECT_EQ(readdoublesw(fd, in.data(), n), int64_t{8} * n);
  EXPECT_EQ(in, out);
  ::close(fd);
}

TEST_F(ChunkIo, ReadingPastTheEndIsShort) {
  const std::vector<float> ten = ramp(10);
  std::FILE* f = std::fopen(path_.c_str(), "wb");
  ASSERT_EQ(fwritefloats(f, ten.data(), 10), 10);
  std::fclose(f);

  std::vector<float> in(kChunkFloats + 5);
  f = std::fopen(path_.c_str(), "rb");
  // The request spans two pieces, yet the result must be the 10 elements the file really holds.
  EXPECT_EQ(freadfloats(f, in.data(), kChunkFloats + 5), 10);  // elements
  std::fclose(f);

  int fd = ::open(path_.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(readfloatsw(fd, in.data(), 10), 40);  // bytes
  EXPECT_EQ(readfloatsw(fd, in.data(), 20), 0);   // nothing left
  ::close(fd);
}

TEST_F(ChunkIo, FailedPieceDoesNotStopTheRest) {
  const int n = 3 * kChunkFloats;
  const std::vector<float> out = ramp(n);
  int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(writefloatsw(fd, out.data(), n), int64_t{4} * n);
  ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
  std::vector<float> in(n, 0.0f);
  const long calls0 = chunkcallcount();
  chunkfailafter(1);  // the first piece goes through, the others fail
  EXPECT_EQ(readfloatsw(fd, in.data(), n), int64_t{4} * kChunkFloats);
  EXPECT_EQ(chunkcallcount() - calls0, 3);  // all three pieces were attempted
  chunkfailafter(-1);
  // These two elements lie on either side of the first piece's end. The second still has the 0 it
  // was filled with; had its piece been read, it would be 131072 * 0.25 - 7 = 32761.
  EXPECT_EQ(in[kChunkFloats - 1], out[kChunkFloats - 1]);
  EXPECT_EQ(in[kChunkFloats], 0.0f);
  ::close(fd);
}

TEST_F(ChunkIo, FullDiskShowsAsShortWrite) {
  // On Linux, writes to this device fail with a disk-full error, while opening it succeeds.
  // Systems without it skip the test.
  std::FILE* f = std::fopen("/dev/full", "wb");
  if (!f) GTEST_SKIP() << "no /dev/full";
  const std::vector<float> small = ramp(10);  // fits in the stream buffer: fails at the flush
  EXPECT_LT(fwritefloats(f, small.data(), 10), 10);
  const std::vector<float> big = ramp(kChunkFloats + 1);
  EXPECT_LT(fwritefloats(f, big.data(), kChunkFloats + 1), kChunkFloats + 1);
  std::fclose(f);

  int fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  // A descriptor has no stream buffer to hide the failure, so even ten floats report 0 bytes
  // straight away.
  EXPECT_EQ(writefloatsw(fd, small.data(), 10), 0);
  ::close(fd);
}

}  // namespace
