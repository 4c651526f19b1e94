/*
 * Builds the HTML browse page from stored picture rows. Each row becomes an image cell whose
 * source is the percent-encoded file URL of its picture and whose alt text is the person's name,
 * both HTML-escaped. Cells are laid out in table rows of five.
 */
#include "app/facedb/facebrowpage.h"

#include <cctype>

namespace {
constexpr int kCellsPerRow = 5;
}

// Replaces the four characters that could close an attribute or open markup; every other byte,
// including multi-byte UTF-8, is copied unchanged.
CString HtmlEscape(const CString& text)
{
    CString out;
    for (const char ch : text.view()) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += ch;
        }
    }
    return out;
}

CString FileUrl(const CString& path)
{
    CString url = "file://";
    for (const char ch : path.view()) {
        // The char is cast before isalnum because passing a negative char, such as a UTF-8 byte
        // above 0x7F, to it is undefined behaviour.
        const auto byte = static_cast<unsigned char>(ch);
        if (std::isalnum(byte) || ch == '-' || ch == '.' || ch == '_' || ch == '~' || ch == '/')
            url += ch;
        else
            url.AppendFormat("%%%02X", byte);
    }
    return url;
}

CString BuildFaceBrowsePage(const std::vector<FacePicRow>& rows)
{
    CString page = "<html><head><meta charset=\"utf-8\"></head><body>"
                   "<table border=0 cellpadding=0 cellspacing=19 width=100%>";
    for (size_t i = 0; i < rows.size(); ++i) {
        // A row opens at indices 0, 5, 10 and so on, and closes at 4, 9, 14 or at the last
        // picture. Seven pictures therefore give one row of five and one row of two.
        if (i % kCellsPerRow == 0) page += "<tr>";
        const CString path = CFaceStore::PicturePath(rows[i].picPath);
        // A row without a picture file gets an empty src, so only its alt text shows.
        page += "<td><img border=0 src=\"" + HtmlEscape(path.IsEmpty() ? CString() : FileUrl(path)) + "\" alt=\"" +
                HtmlEscape(rows[i].name) + "\" ></td>";
        if (i % kCellsPerRow == kCellsPerRow - 1 || i + 1 == rows.size()) page += "</tr>";
    }
    page += "</table></body>\t</html>";
    return page;
}
