// The UTF-8 check with wide vectors against the portable one, and both against known answers,
// with the bytes in question placed where the wide check's blocks and chunks meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "engine/text/Utf16.h"
#include "engine/text/Utf8Check.h"

namespace {

using engine::utf16::validUtf8Prefix;
using engine::utf16::validUtf8PrefixPortable;

std::size_t wide(const std::string& s) {
    return validUtf8Prefix(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

std::size_t portable(const std::string& s) {
    return validUtf8PrefixPortable(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// Places at which a sequence meets the wide check's edges: its 32-byte blocks, its 64-byte
// chunks, the start, and a second chunk after an ASCII one.
const std::size_t kPlaces[] = {0, 1, 29, 30, 31, 32, 33, 61, 62, 63, 64, 65, 125, 126, 127, 128};

// `filler` repeated over at least `bytes` bytes, whole characters only.
std::string repeated(const std::string& filler, std::size_t bytes) {
    std::string s;
    while (s.size() < bytes) {
        s += filler;
    }
    return s;
}

TEST(Utf8Check, WideCheckRunsWhereTheProcessorHasIt) {
#if defined(__x86_64__)
    EXPECT_EQ(engine::utf8check::wideAvailable(), __builtin_cpu_supports("avx2") != 0);
#endif
    const std::string text = repeated("\xC3\xA9", 256);
    const std::size_t chunks = engine::utf8check::validChunks(
        reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    EXPECT_EQ(chunks, engine::utf8check::wideAvailable() ? text.size() : 0u);
}

struct Known {
    const char* bytes;
    std::size_t valid;  // how many of them start the valid prefix
};

// Each sequence in ASCII and in text of two- and three-byte characters, at every place of
// kPlaces, followed by more text and at the very end.
TEST(Utf8Check, KnownAnswersWhereBlocksMeet) {
    const Known cases[] = {{"\xC3\xA9", 2},
                           {"\xE9\xBE\x99", 3},
                           {"\xF0\x9F\x98\x80", 4},
                           {"\xF4\x8F\xBF\xBF", 4},
                           {"\xF4\x90\x80\x80", 0},
                           {"\xF5\x80\x80\x80", 0},
                           {"\xFF", 0},
                           {"\x80", 0},
                           {"\xC0\xAF", 0},
                           {"\xC1\xBF", 0},
                           {"\xC2\x80", 2},
                           {"\xE0\x9F\xBF", 0},
                           {"\xE0\xA0\x80", 3},
                           {"\xED\x9F\xBF", 3},
                           {"\xED\xA0\x80", 0},
                           {"\xEE\x80\x80", 3},
                           {"\xF0\x8F\xBF\xBF", 0},
                           {"\xF0\x90\x80\x80", 4},
                           {"\xC3", 0},
                           {"\xE9\xBE", 0},
                           {"\xF0\x9F\x98", 0},
                           {"\xC3\xA9\x80", 2},
                           {"\xE9\xBE\x99\x99", 3},
                           {"\xDF\xBF\xBF", 2}};
    for (const std::string filler : {"a", "\xC3\xA9", "\xE9\xBE\x99"}) {
        for (const Known& k : cases) {
            const std::string bytes = k.bytes;
            const bool whole = k.valid == bytes.size();
            for (const std::size_t place : kPlaces) {
                const std::string head = repeated(filler, place);
                const std::string tail = repeated(filler, 200);
                for (const bool atEnd : {false, true}) {
                    const std::string text = head + bytes + (atEnd ? "" : tail);
                    const std::size_t expected = whole ? text.size() : head.size() + k.valid;
                    const std::string label = ::testing::PrintToString(bytes) + " after " +
                                              std::to_string(head.size()) + " bytes of " +
                                              ::testing::PrintToString(filler) +
                                              (atEnd ? ", at the end" : "");
                    ASSERT_EQ(wide(text), expected) << label;
                    ASSERT_EQ(portable(text), expected) << label;
                }
            }
        }
    }
}

// Every pair of bytes, and every lead of three or four bytes with boundary values after it, at
// the places where blocks meet: the wide check must find what the portable one finds.
TEST(Utf8Check, EveryPairAndLeadAgreesWithThePortableCheck) {
    const std::uint8_t samples[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                    0xC0, 0xC2, 0xDF, 0xE0, 0xED, 0xF0, 0xF4, 0xF5, 0xFF};
    const std::size_t places[] = {0, 30, 31, 62, 63};
    std::string text(128, 'a');
    const auto check = [&](std::size_t place, std::initializer_list<std::uint8_t> bytes) {
        std::fill(text.begin(), text.end(), 'a');
        std::size_t i = place;
        for (const std::uint8_t b : bytes) {
            text[i++] = static_cast<char>(b);
        }
        ASSERT_EQ(wide(text), portable(text))
            << ::testing::PrintToString(text.substr(place, 4)) << " at " << place;
    };
    for (const std::size_t place : places) {
        for (int a = 0; a < 256; ++a) {
            for (int b = 0; b < 256; ++b) {
                const auto ua = static_cast<std::uint8_t>(a);
                const auto ub = static_cast<std::uint8_t>(b);
                check(place, {ua, ub});
                check(place, {ua, ub, 0x80, 0x80});
                if (HasFatalFailure()) {
                    return;
                }
            }
        }
        for (int lead = 0xE0; lead <= 0xF4; ++lead) {
            for (const std::uint8_t b : samples) {
                for (const std::uint8_t c : samples) {
                    for (const std::uint8_t d : samples) {
                        check(place, {static_cast<std::uint8_t>(lead), b, c, d});
                    }
                }
                if (HasFatalFailure()) {
                    return;
                }
            }
        }
    }
}

// Long texts of mixed characters with a fault or a cut character here and there.
TEST(Utf8Check, MixedTextsAgreeWithThePortableCheck) {
    const std::vector<std::string> pieces = {"a",
                                             "plain ASCII text of some length, ",
                                             "\xC3\xA9",
                                             "\xE9\xBE\x99",
                                             "\t",
                                             "\xF0\x9F\x98\x80",
                                             "\xC3\xA9\xC3\xA9",
                                             "\x80",
                                             "\xC3",
                                             "\xED\xA0\x80",
                                             "\xE9\xBE",
                                             "\xF4\x90\x80\x80"};
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) {
        std::string text;
        const std::size_t length = rng() % 600;
        const bool faulty = i % 2 == 1;
        while (text.size() < length) {
            const std::size_t pick = rng() % (faulty ? pieces.size() : 7);
            text += pieces[pick];
        }
        ASSERT_EQ(wide(text), portable(text)) << "text " << i;
    }
}

}  // namespace
