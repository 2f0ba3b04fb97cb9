#pragma once

#include <array>
#include <string>

namespace tdx {

// Shared by the table reader and writer: the delimiter and quote characters, and the four
// characters that make a written cell quoted.
class CsvFileCommon {
public:
    virtual ~CsvFileCommon() = default;

    char16_t Delimiter() const { return SpecialChars[DelimiterIndex]; }
    // A surrogate cannot stand alone in UTF-8 text and is refused with ArgumentError.
    void Delimiter(char16_t value);
    char16_t Quote() const { return SpecialChars[QuoteIndex]; }
    void Quote(char16_t value);

protected:
    CsvFileCommon() = default;

    // Delimiter, quote, CR, LF; each reader and writer has its own.
    std::array<char16_t, 4> SpecialChars{u'\t', u'"', u'\r', u'\n'};

    // The UTF-8 form of a special character; empty for a surrogate, which matches nothing.
    static std::string utf8Of(char16_t c);

private:
    static constexpr int DelimiterIndex = 0;
    static constexpr int QuoteIndex = 1;
};

}  // namespace tdx
