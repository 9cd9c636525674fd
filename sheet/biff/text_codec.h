#pragma once
// Text conversions the BIFF codec needs: BIFF8 stores UTF-16 (or its Latin-1 "compressed"
// form), older versions store bytes in the workbook's code page.

#include <memory>
#include <string>
#include <string_view>

namespace tandorel::sheet::biff {

void appendUtf8(std::string& out, char32_t cp);
void appendLatin1AsUtf8(std::string& out, std::string_view bytes);
// UTF-16LE bytes; an unpaired surrogate becomes U+FFFD. `pendingHigh` carries a high
// surrogate across calls, for text split between records.
void appendUtf16leAsUtf8(std::string& out, std::string_view bytes, char16_t& pendingHigh);
void flushPendingSurrogate(std::string& out, char16_t& pendingHigh);
// Malformed UTF-8 sequences become U+FFFD.
std::u16string utf8ToUtf16(std::string_view s);
void appendUtf8AsUtf16(std::u16string& out, std::string_view s);

// Bytes in a Windows/Mac code page as BIFF2-7 store them (ICU does the work). An unknown
// code page falls back to Windows-1252, the code page Excel assumes when none is given;
// codepage() tells that fallback once text beyond ASCII has been decoded.
class CodepageDecoder {
public:
    explicit CodepageDecoder(int codepage = 1252);
    ~CodepageDecoder();
    CodepageDecoder(const CodepageDecoder&) = delete;
    CodepageDecoder& operator=(const CodepageDecoder&) = delete;
    void setCodepage(int codepage);
    int codepage() const { return m_codepage; }
    void append(std::string& out, std::string_view bytes);

private:
    void openConverter();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
    int m_codepage = 1252;
};

}  // namespace tandorel::sheet::biff
