#include "tables/CsvFileCommon.h"

#include "engine/base/Errors.h"
#include "engine/text/Utf16.h"

namespace tdx {
namespace {
void requireWhole(char16_t c, const char* what) {
    if (engine::utf16::isSurrogate(c)) {
        throw engine::ArgumentError(std::string(what) + " cannot be half of a surrogate pair");
    }
}
}  // namespace

void CsvFileCommon::Delimiter(char16_t value) {
    requireWhole(value, "the delimiter");
    SpecialChars[DelimiterIndex] = value;
}

void CsvFileCommon::Quote(char16_t value) {
    requireWhole(value, "the quote");
    SpecialChars[QuoteIndex] = value;
}

std::string CsvFileCommon::utf8Of(char16_t c) {
    if (engine::utf16::isSurrogate(c)) {
        return {};
    }
    return engine::utf16::utf8Of(c);
}

}  // namespace tdx
