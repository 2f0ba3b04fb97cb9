/*
 * Digests several mapped files with MD5, up to eight at a time in the lanes of AVX-512VL code
 * where the processor has it. Each file gets a Job; runLanes() takes whole blocks off the jobs,
 * and finish() does what remains, including the padding. Both sides keep the same four-word state
 * and block count in the Job, so work can pass from lanes to scalar code at any block boundary.
 * With fewer than two files, or without the instructions, Md5 handles each file by itself.
 */
#include "net/Md5Batch.h"

#include <endian.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/io/MappedFile.h"
#include "net/Md5.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace net {
namespace {

using State = std::array<std::uint32_t, 4>;

constexpr State kStart = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
constexpr std::size_t kBlock = 64;
// As many 32-bit words as a 256-bit vector holds.
constexpr std::size_t kLanes = 8;
// Lanes advance this many blocks between looks at which lane is done, and each file's pages
// are released behind them at this step.
constexpr std::size_t kStepBlocks = (1u << 20) / kBlock;

constexpr std::array<std::uint32_t, 64> kSine = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr std::array<int, 16> kShift = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};

// Each round of 16 steps cycles through its own four rotations: step 21 is in round 1 at place 1,
// so it takes kShift[5] = 9.
constexpr int shiftOf(int step) {
    const auto i = static_cast<std::size_t>(step);
    return kShift[i / 16 * 4 + i % 4];
}

// Which word of the block a step adds.
constexpr std::size_t wordOf(int step) {
    // Each round visits the 16 words in its own order: step 16 takes word 81 % 16 = 1, and step 33
    // takes word 104 % 16 = 8.
    const int i = step < 16 ? step : step < 32 ? 5 * step + 1 : step < 48 ? 3 * step + 5 : 7 * step;
    return static_cast<std::size_t>(i % 16);
}

// One MD5 step. The step number is a template argument, so constant, word, rotation and round
// function are all fixed at compile time. Sums wrap at 32 bits, as the algorithm requires.
template <int Step>
[[gnu::always_inline]] inline void stepOne(std::uint32_t& a, std::uint32_t b, std::uint32_t c,
                                           std::uint32_t d, const std::uint32_t* m) {
    const std::uint32_t sum = a + kSine[Step] + m[wordOf(Step)];
    std::uint32_t t = 0;
    if constexpr (Step < 16) {
        // Picks c where a bit of b is set and d elsewhere, without needing ~b.
        t = sum + (d ^ (b & (c ^ d)));
    } else if constexpr (Step < 32) {
        t = sum + (c & ~d) + (b & d);  // the two halves share no bit, so they add; c, d are older
    } else if constexpr (Step < 48) {
        t = sum + (b ^ (c ^ d));
    } else {
        t = sum + (c ^ (b | ~d));
    }
    a = b + std::rotl(t, shiftOf(Step));
}

// The variables swap roles instead of values: after four steps each is back in its own place, and
// the template calls itself for the next four, up to step 63.
template <int Step>
[[gnu::always_inline]] inline void stepsOne(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c,
                                            std::uint32_t& d, const std::uint32_t* m) {
    stepOne<Step>(a, b, c, d, m);
    stepOne<Step + 1>(d, a, b, c, m);
    stepOne<Step + 2>(c, d, a, b, m);
    stepOne<Step + 3>(b, c, d, a, m);
    if constexpr (Step + 4 < 64) {
        stepsOne<Step + 4>(a, b, c, d, m);
    }
}

// Mixes one 64-byte block into the state. The block may have any alignment, since its words are
// copied out, low byte first.
void compressOne(State& s, const std::uint8_t* block) {
    std::array<std::uint32_t, 16> m{};
    for (std::size_t i = 0; i < 16; ++i) {
        std::uint32_t w = 0;
        std::memcpy(&w, block + 4 * i, 4);
        m[i] = le32toh(w);
    }
    std::uint32_t a = s[0], b = s[1], c = s[2], d = s[3];
    stepsOne<0>(a, b, c, d, m.data());
    // The result is added to the state the block started from, which chains the blocks together.
    s[0] += a;
    s[1] += b;
    s[2] += c;
    s[3] += d;
}

// One file's digest under way.
struct Job {
    // Borrowed; the mapping must outlive the job.
    const engine::MappedFile* file = nullptr;
    State state = kStart;
    std::size_t done = 0;  // bytes digested, whole blocks only until the end
    std::size_t released = 0;

    // A 130-byte file has two blocks; its last 2 bytes are left to finish().
    std::size_t blocksLeft() const { return (file->size() - done) / kBlock; }
    void advance(std::size_t blocks) {
        done += blocks * kBlock;
        // Pages are given back in pieces of at least 1 MiB, not after each block.
        if (done - released >= kStepBlocks * kBlock) {
            file->release(released, done);
            released = done;
        }
    }
};

// The rest of the job one block at a time, then the padding and length that end the message.
std::string finish(Job& job) {
    const std::uint8_t* data = job.file->bytes().data();
    const std::size_t size = job.file->size();
    while (job.blocksLeft() > 0) {
        // Limited to one step at a time, so that a large file's pages are released as the work
        // goes on.
        const std::size_t blocks = std::min(job.blocksLeft(), kStepBlocks);
        for (std::size_t i = 0; i < blocks; ++i) {
            compressOne(job.state, data + job.done + i * kBlock);
        }
        job.advance(blocks);
    }
    std::array<std::uint8_t, 2 * kBlock> tail{};
    const std::size_t rest = size - job.done;
    // Skipped when nothing is left, as for an empty file, whose data pointer may be null.
    if (rest > 0) {
        std::memcpy(tail.data(), data + job.done, rest);
    }
    tail[rest] = 0x80;
    // The 0x80 byte and the 8-byte length must fit behind the rest: 55 bytes make 55 + 1 + 8 = 64,
    // one block, while 56 need a second.
    const std::size_t length = rest + 1 + 8 <= kBlock ? kBlock : 2 * kBlock;
    // The length counts bits of the whole file, not of the tail: 3 bytes are stored as 24.
    const std::uint64_t bits = htole64(static_cast<std::uint64_t>(size) * 8);
    std::memcpy(tail.data() + length - 8, &bits, 8);
    for (std::size_t at = 0; at < length; at += kBlock) {
        compressOne(job.state, tail.data() + at);
    }
    job.file->release(job.released, size);

    std::array<std::uint8_t, 16> digest{};
    // Each state word gives its low byte first: 0x67452301 would become 01 23 45 67.
    for (std::size_t i = 0; i < digest.size(); ++i) {
        digest[i] = static_cast<std::uint8_t>(job.state[i / 4] >> (8 * (i % 4)));
    }
    return Md5::textOf(digest);
}

#if defined(__x86_64__) && defined(__GNUC__)

// Eight messages side by side: lane i reads its blocks from at[i] on, `stride[i]` bytes apart
// (0 for a lane that has no message and reads one block of zeros over and over).
struct Lanes {
    // Word first, lane second, so that each row loads as one vector; the aligned loads and stores
    // in compressLanes() need the 32-byte alignment.
    alignas(32) std::uint32_t state[4][kLanes] = {};
    std::array<const std::uint8_t*, kLanes> at{};
    std::array<std::size_t, kLanes> stride{};
};

// Words [first, first + 8) of each lane's block, one vector per word.
__attribute__((target("avx2,avx512f,avx512vl"), always_inline)) inline void loadWords(
    const std::array<const std::uint8_t*, kLanes>& at, std::size_t first, __m256i* words) {
    // Each row holds eight words of one lane; the rounds need one word of all eight lanes, so the
    // rows are transposed.
    __m256i r[kLanes];
    for (std::size_t i = 0; i < kLanes; ++i) {
        r[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at[i] + 4 * first));
    }
    // Interleaving by 32 bits pairs lanes and by 64 bits groups four. Then u1, for example, has
    // word 1 of lanes 0 to 3 in its lower half and word 5 in its upper.
    const __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]), t1 = _mm256_unpackhi_epi32(r[0], r[1]);
    const __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]), t3 = _mm256_unpackhi_epi32(r[2], r[3]);
    const __m256i t4 = _mm256_unpacklo_epi32(r[4], r[5]), t5 = _mm256_unpackhi_epi32(r[4], r[5]);
    const __m256i t6 = _mm256_unpacklo_epi32(r[6], r[7]), t7 = _mm256_unpackhi_epi32(r[6], r[7]);
    const __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
    const __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
    const __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
    const __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
    // Joins lanes 0 to 3 with 4 to 7: 0x20 takes the lower halves, words 0 to 3, and 0x31 the
    // upper, words 4 to 7.
    words[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
    words[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
    words[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
    words[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
    words[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
    words[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
    words[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
    words[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

template <int Step>
__attribute__((target("avx2,avx512f,avx512vl"), always_inline)) inline void step(
    __m256i& a, __m256i b, __m256i c, __m256i d, const __m256i* m) {
    // Truth tables over (b, c, d): b ? c : d, d ? b : c, b ^ c ^ d, c ^ (b | ~d).
    constexpr int table = Step < 16 ? 0xCA : Step < 32 ? 0xE4 : Step < 48 ? 0x96 : 0x39;
    // The bits of b, c and d form an index, b highest, into the table: b = 1, c = 1, d = 0 reads
    // bit 6 of 0xCA, which is 1, the value of c.
    const __m256i f = _mm256_ternarylogic_epi32(b, c, d, table);
    const __m256i k = _mm256_set1_epi32(static_cast<int>(kSine[Step]));
    const __m256i t =
        _mm256_add_epi32(_mm256_add_epi32(a, f), _mm256_add_epi32(k, m[wordOf(Step)]));
    constexpr int s = shiftOf(Step);
    a = _mm256_add_epi32(b, _mm256_rol_epi32(t, s));
}

// The four steps that turn a, b, c, d round once.
template <int Step>
__attribute__((target("avx2,avx512f,avx512vl"), always_inline)) inline void steps(
    __m256i& a, __m256i& b, __m256i& c, __m256i& d, const __m256i* m) {
    step<Step>(a, b, c, d, m);
    step<Step + 1>(d, a, b, c, m);
    step<Step + 2>(c, d, a, b, m);
    step<Step + 3>(b, c, d, a, m);
    if constexpr (Step + 4 < 64) {
        steps<Step + 4>(a, b, c, d, m);
    }
}

// Moves every lane on by the same number of blocks, so `blocks` must not exceed what any busy lane
// has left. Call it only when haveLanes() is true, as it is built for instructions the processor
// may lack.
__attribute__((target("avx2,avx512f,avx512vl"))) void compressLanes(Lanes& lanes,
                                                                    std::size_t blocks) {
    auto* state = reinterpret_cast<__m256i*>(lanes.state);
    __m256i a = _mm256_load_si256(state + 0), b = _mm256_load_si256(state + 1);
    __m256i c = _mm256_load_si256(state + 2), d = _mm256_load_si256(state + 3);
    for (std::size_t n = 0; n < blocks; ++n) {
        __m256i m[16];
        loadWords(lanes.at, 0, m);
        loadWords(lanes.at, 8, m + 8);
        const __m256i a0 = a, b0 = b, c0 = c, d0 = d;
        steps<0>(a, b, c, d, m);
        a = _mm256_add_epi32(a, a0);
        b = _mm256_add_epi32(b, b0);
        c = _mm256_add_epi32(c, c0);
        d = _mm256_add_epi32(d, d0);
        // A stride of 0 keeps an idle lane on its block of zeros, so it never reads past it.
        for (std::size_t i = 0; i < kLanes; ++i) {
            lanes.at[i] += lanes.stride[i];
        }
    }
    _mm256_store_si256(state + 0, a);
    _mm256_store_si256(state + 1, b);
    _mm256_store_si256(state + 2, c);
    _mm256_store_si256(state + 3, d);
}

bool haveLanes() {
    static const bool yes = __builtin_cpu_supports("avx512vl");
    return yes;
}

// Digests the whole blocks of the jobs in lanes, for as long as two or more lanes have work;
// what is left (the largest file's last blocks) is for finish().
void runLanes(std::vector<Job>& jobs) {
    static constexpr std::array<std::uint8_t, kBlock> kIdle{};
    Lanes lanes;
    std::array<Job*, kLanes> held{};
    std::size_t next = 0;
    // Gives the lane the next job that has a whole block, or idles it when none is left. Jobs
    // shorter than a block are passed over and stay wholly for finish(). A job enters a lane only
    // once, at its start, hence the fresh state and the file's first byte.
    auto fill = [&](std::size_t lane) {
        while (next < jobs.size() && jobs[next].blocksLeft() == 0) {
            ++next;
        }
        held[lane] = next < jobs.size() ? &jobs[next++] : nullptr;
        lanes.at[lane] = held[lane] ? held[lane]->file->bytes().data() : kIdle.data();
        lanes.stride[lane] = held[lane] ? kBlock : 0;
        for (std::size_t k = 0; k < 4; ++k) {
            lanes.state[k][lane] = kStart[k];
        }
    };
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
        fill(lane);
    }
    for (;;) {
        std::size_t busy = 0;
        std::size_t blocks = kStepBlocks;
        for (const Job* job : held) {
            if (job != nullptr) {
                ++busy;
                // The shortest lane sets the step: with 20000 and 300 blocks left, all advance
                // 300, then the second lane is refilled and the first has 19700 to go.
                blocks = std::min(blocks, job->blocksLeft());
            }
        }
        // Nothing needs saving here: each job's state and position were stored after the last
        // step, so finish() can carry on from them.
        if (busy < 2) {
            break;
        }
        compressLanes(lanes, blocks);
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            if (Job* job = held[lane]) {
                // Copied out before fill() can overwrite the lane's state with a new start.
                for (std::size_t k = 0; k < 4; ++k) {
                    job->state[k] = lanes.state[k][lane];
                }
                job->advance(blocks);
                if (job->blocksLeft() == 0) {
                    fill(lane);
                }
            }
        }
    }
}

#else

bool haveLanes() {
    return false;
}

// Exists so that hexOf() compiles on other platforms; haveLanes() keeps it from being called
// there.
void runLanes(std::vector<Job>&) {}

#endif

}  // namespace

std::vector<std::string> Md5Batch::hexOf(std::span<const engine::MappedFile* const> files) {
    std::vector<std::string> digests;
    digests.reserve(files.size());
    if (files.size() < 2 || !haveLanes()) {
        for (const engine::MappedFile* file : files) {
            digests.push_back(Md5::of(*file));
        }
        return digests;
    }
    // Sized once and not resized after, since runLanes() holds pointers to its elements.
    std::vector<Job> jobs(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        jobs[i].file = files[i];
    }
    runLanes(jobs);
    // Lanes finish in any order, but the digests are collected in the order of `files`.
    for (Job& job : jobs) {
        digests.push_back(finish(job));
    }
    return digests;
}

}  // namespace net
