// font.cpp: font objects (CreateFontA, CreateFontIndirectA) and what a DC reports of its font
// (GetTextMetricsA, GetTextFaceA). The face is resolved on first use, not at creation, so
// creating and deleting a font costs no font matching.
#include "font_face.h"

#include <algorithm>
#include <cstring>

using namespace plat::gdi;

// Builds font objects from a LOGFONTA and reports on the font a DC holds. CreateFontA packs its
// arguments into a LOGFONTA and goes through CreateFontIndirectA, which fills the object before
// registering it. The two queries ask FaceOfDC for the face and take metrics or family name from
// that, not from the requested name.
HFONT WINAPI CreateFontIndirectA(const LOGFONTA* logfont) {
    if (!logfont) return nullptr;
    auto* font = new Font;
    font->logfont = *logfont;
    font->logfont.lfFaceName[LF_FACESIZE - 1] = '\0'; // a full 32-byte name is cut, not overrun
    Register(font);
    return reinterpret_cast<HFONT>(static_cast<Object*>(font));
}

HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight,
                         DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                         DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                         DWORD pitchAndFamily, LPCSTR faceName) {
    // Zeroed because the name copy below adds no terminator: at most 31 of the 32 bytes are
    // filled, and the zeros left over end the string. A null faceName leaves it empty.
    LOGFONTA logfont{};
    logfont.lfHeight = height;
    logfont.lfWidth = width;
    logfont.lfEscapement = escapement;
    logfont.lfOrientation = orientation;
    logfont.lfWeight = weight;
    // Compared with 0 before narrowing, so a flag of 256 becomes 1 instead of being cut to 0.
    logfont.lfItalic = static_cast<BYTE>(italic != 0);
    logfont.lfUnderline = static_cast<BYTE>(underline != 0);
    logfont.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
    logfont.lfCharSet = static_cast<BYTE>(charSet);
    logfont.lfOutPrecision = static_cast<BYTE>(outPrecision);
    logfont.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    logfont.lfQuality = static_cast<BYTE>(quality);
    logfont.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName) {
        size_t length = strnlen(faceName, LF_FACESIZE - 1);
        std::memcpy(logfont.lfFaceName, faceName, length);
    }
    return CreateFontIndirectA(&logfont);
}

BOOL WINAPI GetTextMetricsA(HDC handle, LPTEXTMETRICA metrics) {
    DC* dc = LookupDC(handle);
    if (!dc || !metrics) return FALSE;
    text::SizedFace* face = text::FaceOfDC(dc);
    *metrics = text::MetricsOf(face);
    // Underline and strikeout are taken from the font request, replacing whatever MetricsOf
    // returned.
    if (dc->font) {
        metrics->tmUnderlined = dc->font->logfont.lfUnderline ? 1 : 0;
        metrics->tmStruckOut = dc->font->logfont.lfStrikeOut ? 1 : 0;
    }
    return TRUE;
}

// Counts include the terminator. For a family named Arial, a null name returns 6 whatever the
// size, while a size of 4 stores "Ari" and returns 4.
int WINAPI GetTextFaceA(HDC handle, int size, LPSTR name) {
    DC* dc = LookupDC(handle);
    if (!dc) return 0;
    const std::string& family = text::FamilyOf(text::FaceOfDC(dc));
    // Capped at 31 characters so that a buffer of LF_FACESIZE bytes holds any result.
    int length = static_cast<int>(std::min<size_t>(family.size(), LF_FACESIZE - 1));
    if (!name) return length + 1;
    if (size <= 0) return 0;
    int copied = std::min(length, size - 1);
    std::memcpy(name, family.data(), copied);
    name[copied] = '\0';
    return copied + 1;
}
