#include "launcher/TextUtil.h"

#include <locale.h>
#include <wctype.h>

#include "engine/text/Utf16.h"

namespace {

// White space as the game code's strings count it; all of it lies in single 16-bit units.
bool isSpace(char16_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::u16string_view trim(std::u16string_view s) {
    while (!s.empty() && isSpace(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isSpace(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

char16_t upper(char16_t unit) {
    if (unit < 0x80) {
        return unit >= 'a' && unit <= 'z' ? static_cast<char16_t>(unit - 32) : unit;
    }
    // Surrogate halves have no case of their own.
    if (unit >= 0xD800 && unit <= 0xDFFF) {
        return unit;
    }
    static const locale_t unicode =
        newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (unicode == static_cast<locale_t>(nullptr)) {
        return unit;
    }
    const wint_t mapped = towupper_l(unit, unicode);
    return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : unit;
}

bool equalsIgnoreCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool isBlank(const std::optional<std::string>& text) {
    return !text || trim(engine::utf16::toUtf16(*text)).empty();
}

bool listNames(const std::optional<std::string>& list, const std::optional<std::string>& id) {
    if (isBlank(list) || !id) {
        return false;
    }
    const std::u16string units = engine::utf16::toUtf16(*list);
    const std::u16string wanted = engine::utf16::toUtf16(*id);
    std::u16string_view rest = units;
    for (;;) {
        const std::size_t cut = rest.find_first_of(u",\n");
        if (equalsIgnoreCase(trim(rest.substr(0, cut)), wanted)) {
            return true;
        }
        if (cut == std::u16string_view::npos) {
            return false;
        }
        rest.remove_prefix(cut + 1);
    }
}
