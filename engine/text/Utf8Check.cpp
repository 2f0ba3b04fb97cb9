#include "engine/text/Utf8Check.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace engine::utf8check {

#if defined(__x86_64__)
namespace {

// What a pair of neighbouring bytes can be at fault for, one bit each. Three tables, looked up by
// the first byte's high and low four bits and by the second byte's high four bits, give the
// faults that each part allows; the pair is at fault where all three agree.
constexpr std::uint8_t kTooShort = 1 << 0;     // a lead, then no continuation
constexpr std::uint8_t kTooLong = 1 << 1;      // ASCII, then a continuation
constexpr std::uint8_t kOverlong3 = 1 << 2;    // E0, then 80 to 9F
constexpr std::uint8_t kTooLarge = 1 << 3;     // F4 to FF, then 90 to BF
constexpr std::uint8_t kSurrogate = 1 << 4;    // ED, then A0 to BF
constexpr std::uint8_t kOverlong2 = 1 << 5;    // C0 or C1, then a continuation
constexpr std::uint8_t kFirst80To8F = 1 << 6;  // F0 (overlong) or F5 to FF, then 80 to 8F
constexpr std::uint8_t kTwoConts = 1 << 7;     // a continuation, then a continuation
constexpr std::uint8_t kAnyLow = kTooShort | kTooLong | kTwoConts;

alignas(16) constexpr std::uint8_t kFirstHigh[16] = {
    // 0 to 7: ASCII
    kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
    // 8 to B: a continuation
    kTwoConts, kTwoConts, kTwoConts, kTwoConts,
    // C and D: the lead of two bytes
    kTooShort | kOverlong2, kTooShort,
    // E: of three bytes
    kTooShort | kOverlong3 | kSurrogate,
    // F: of four (or no valid character)
    kTooShort | kTooLarge | kFirst80To8F};

alignas(16) constexpr std::uint8_t kFirstLow[16] = {
    kAnyLow | kOverlong3 | kOverlong2 | kFirst80To8F,  // C0, E0, F0
    kAnyLow | kOverlong2,                              // C1
    kAnyLow,
    kAnyLow,
    kAnyLow | kTooLarge,  // F4
    kAnyLow | kTooLarge | kFirst80To8F,
    kAnyLow | kTooLarge | kFirst80To8F,
    kAnyLow | kTooLarge | kFirst80To8F,
    kAnyLow | kTooLarge | kFirst80To8F,
    kAnyLow | kTooLarge | kFirst80To8F,
    kAnyLow | kTooLarge | kFirst80To8F,
    kAnyLow | kTooLarge | kFirst80To8F,
    kAnyLow | kTooLarge | kFirst80To8F,
    kAnyLow | kTooLarge | kFirst80To8F | kSurrogate,  // ED
    kAnyLow | kTooLarge | kFirst80To8F,
    kAnyLow | kTooLarge | kFirst80To8F};

alignas(16) constexpr std::uint8_t kSecondHigh[16] = {
    // 0 to 7: ASCII
    kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
    // 8, 9, A and B: a continuation
    kTooLong | kTwoConts | kOverlong2 | kOverlong3 | kFirst80To8F,
    kTooLong | kTwoConts | kOverlong2 | kOverlong3 | kTooLarge,
    kTooLong | kTwoConts | kOverlong2 | kSurrogate | kTooLarge,
    kTooLong | kTwoConts | kOverlong2 | kSurrogate | kTooLarge,
    // C to F: a lead
    kTooShort, kTooShort, kTooShort, kTooShort};

struct Tables {
    __m256i firstHigh, firstLow, secondHigh;
};

__attribute__((target("avx2"))) __m256i bothLanes(const std::uint8_t (&table)[16]) {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(table)));
}

__attribute__((target("avx2"))) __m256i load(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The bytes of `block` moved up by N places, the last N bytes of `before` coming in at the start.
template <int N>
__attribute__((target("avx2"))) __m256i shiftedIn(__m256i block, __m256i before) {
    return _mm256_alignr_epi8(block, _mm256_permute2x128_si256(before, block, 0x21), 16 - N);
}

__attribute__((target("avx2"))) __m256i highNibbles(__m256i x) {
    return _mm256_and_si256(_mm256_srli_epi16(x, 4), _mm256_set1_epi8(0x0F));
}

// Non-zero at each byte of `block` that is at fault, `before` being the block in front of it.
__attribute__((target("avx2"))) __m256i blockFaults(__m256i block, __m256i before,
                                                    const Tables& t) {
    const __m256i prev1 = shiftedIn<1>(block, before);
    const __m256i pairFaults = _mm256_and_si256(
        _mm256_and_si256(
            _mm256_shuffle_epi8(t.firstHigh, highNibbles(prev1)),
            _mm256_shuffle_epi8(t.firstLow, _mm256_and_si256(prev1, _mm256_set1_epi8(0x0F)))),
        _mm256_shuffle_epi8(t.secondHigh, highNibbles(block)));
    // The third and fourth bytes of a character are continuations after a continuation: there
    // that pair is wanted, and anything else is at fault.
    const __m256i thirdOrFourth = _mm256_or_si256(
        _mm256_subs_epu8(shiftedIn<2>(block, before), _mm256_set1_epi8(0xE0 - 0x80)),
        _mm256_subs_epu8(shiftedIn<3>(block, before), _mm256_set1_epi8(0xF0 - 0x80)));
    const __m256i wanted =
        _mm256_and_si256(thirdOrFourth, _mm256_set1_epi8(static_cast<char>(kTwoConts)));
    return _mm256_xor_si256(wanted, pairFaults);
}

__attribute__((target("avx2"))) std::size_t validChunksAvx2(const std::uint8_t* data,
                                                            std::size_t size) {
    const Tables t{bothLanes(kFirstHigh), bothLanes(kFirstLow), bothLanes(kSecondHigh)};
    __m256i before = _mm256_setzero_si256();
    std::size_t at = 0;
    // No shortcut for ASCII: in text that mixes it with other characters, the branch would
    // mispredict and cost more than the check.
    for (; size - at >= 64; at += 64) {
        const __m256i a = load(data + at);
        const __m256i b = load(data + at + 32);
        const __m256i faults = _mm256_or_si256(blockFaults(a, before, t), blockFaults(b, a, t));
        before = b;
        if (!_mm256_testz_si256(faults, faults)) {
            break;
        }
    }
    return at;
}

}  // namespace

bool wideAvailable() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

std::size_t validChunks(const std::uint8_t* data, std::size_t size) {
    return wideAvailable() ? validChunksAvx2(data, size) : 0;
}

#else

bool wideAvailable() {
    return false;
}

std::size_t validChunks(const std::uint8_t*, std::size_t) {
    return 0;
}

#endif

}  // namespace engine::utf8check
