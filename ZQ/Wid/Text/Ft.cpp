#include "ZQ/Wid/Text/Ft.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

struct ZQ_Text_Face {
    FT_Face face = nullptr;
    bool embolden = false;  // fontconfig asks for synthetic bold when the family has no bold face
};

namespace {

// The character height of the stock font that a fresh label draws with.
constexpr int32_t kDefaultSize = 13;
// FreeType keeps pixel sizes in 16 bits.
constexpr int64_t kLargestSize = 0xFFFF;
// Debian's fonts-wine keeps faces with the metrics of the Windows originals here, outside fontconfig's
// own folders; with them "Tahoma" is Tahoma, and captions sized for it fit their labels.
constexpr const char* kWindowsFaces = "/usr/share/wine/fonts";

bool isFolder(const char* path) {
    struct stat info {};
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// One FreeType library for the process. FT_Face objects are not safe to share between threads, so
// every lookup and every rendering holds `lock` throughout.
class FaceCache {
public:
    std::mutex lock;

    ~FaceCache() {
        for (auto& entry : faces_) FT_Done_Face(entry.second->face);
        if (library_) FT_Done_FreeType(library_);
        if (config_) FcConfigDestroy(config_);
    }

    FT_Library library() {
        if (!library_ && FT_Init_FreeType(&library_) != 0) library_ = nullptr;
        return library_;
    }

    // The face fontconfig matches best for (family, OpenType weight), or null. Families that match the
    // same file share its face.
    ZQ_Text_Face* find(const char* family, int weight) {
        const auto request = std::make_pair(std::string(family), weight);
        if (const auto known = requests_.find(request); known != requests_.end()) return known->second;
        if (!library()) return nullptr;
        FcConfig* const fonts = config();
        if (!fonts && !FcInit()) return nullptr;

        FcPattern* pattern = FcPatternCreate();
        if (!pattern) return nullptr;
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(fonts, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* match = FcFontMatch(fonts, pattern, &result);
        FcPatternDestroy(pattern);
        if (!match) return nullptr;

        ZQ_Text_Face* found = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        FcBool embolden = FcFalse;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
            const auto key =
                std::make_tuple(std::string(reinterpret_cast<const char*>(file)), index, embolden != FcFalse);
            if (const auto loaded = faces_.find(key); loaded != faces_.end()) {
                found = loaded->second.get();
            } else {
                auto made = std::make_unique<ZQ_Text_Face>();
                made->embolden = embolden != FcFalse;
                if (FT_New_Face(library_, std::get<0>(key).c_str(), index, &made->face) == 0) {
                    found = made.get();
                    faces_.emplace(key, std::move(made));
                }
            }
        }
        FcPatternDestroy(match);
        if (found) requests_.emplace(request, found);
        return found;
    }

private:
    // A configuration of our own, the system's plus the Windows faces when they are installed: a host
    // that uses fontconfig itself keeps its current configuration untouched. Null when it cannot be
    // loaded; the lookups then use the current one, as they would without the extra faces.
    FcConfig* config() {
        if (configTried_) return config_;
        configTried_ = true;
        config_ = FcInitLoadConfigAndFonts();
        if (config_ && isFolder(kWindowsFaces))
            FcConfigAppFontAddDir(config_, reinterpret_cast<const FcChar8*>(kWindowsFaces));
        return config_;
    }

    FT_Library library_ = nullptr;
    FcConfig* config_ = nullptr;
    bool configTried_ = false;
    std::map<std::pair<std::string, int>, ZQ_Text_Face*> requests_;
    std::map<std::tuple<std::string, int, bool>, std::unique_ptr<ZQ_Text_Face>> faces_;
};

FaceCache& cache() {
    static FaceCache instance;
    return instance;
}

// The next code point of UTF-8 text; a byte that starts no valid sequence stands for itself (Latin-1).
uint32_t nextCodePoint(const unsigned char*& p) {
    const unsigned char lead = *p++;
    if (lead < 0x80) return lead;
    const int more = lead >= 0xF0 && lead < 0xF5   ? 3
                     : lead >= 0xE0                ? 2
                     : lead >= 0xC2 && lead < 0xE0 ? 1
                                                   : -1;
    if (more < 0) return lead;
    uint32_t code = lead & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
        if ((p[i] & 0xC0) != 0x80) return lead;
        code = code << 6 | (p[i] & 0x3F);
    }
    p += more;
    return code;
}

int64_t floorHalf(int64_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// Where the spans of one glyph land: its origin in picture pixels and the colour to write.
struct Canvas {
    ZQ_Pic_Base<ZQ_Pix_A32>* picture;
    int64_t originX, baseline;
    uint8_t red, green, blue;
};

// Spans arrive in the glyph's own upward coordinates, already clipped to the picture. Coverage is the
// alpha; where two glyphs touch one pixel their coverages combine as independent layers.
void paintSpans(int y, int count, const FT_Span* spans, void* user) {
    const Canvas& canvas = *static_cast<const Canvas*>(user);
    const int64_t row = canvas.baseline - 1 - y;
    if (row < 0 || row >= canvas.picture->height) return;
    ZQ_Pix_A32* line = canvas.picture->row(static_cast<int32_t>(row));
    for (int i = 0; i < count; ++i) {
        const int64_t from = std::max<int64_t>(canvas.originX + spans[i].x, 0);
        const int64_t to =
            std::min<int64_t>(canvas.originX + spans[i].x + spans[i].len, canvas.picture->width);
        const unsigned coverage = spans[i].coverage;
        if (coverage == 0) continue;  // an untouched pixel stays transparent black
        for (int64_t x = from; x < to; ++x) {
            const unsigned below = line[x].a;
            const auto alpha = static_cast<uint8_t>(below + coverage - below * coverage / 255);
            line[x] = {canvas.blue, canvas.green, canvas.red, alpha};
        }
    }
}

// The raster's coordinates are 16-bit.
FT_Pos shortRange(int64_t v) { return static_cast<FT_Pos>(std::clamp<int64_t>(v, -32767, 32767)); }

struct Glyph {
    FT_UInt index;
    int64_t advance;  // whole pixels, so that hinted stems stay on the grid
};

// Loads a glyph at the face's current size, emboldened when the face asks for it.
bool loadGlyph(const ZQ_Text_Face& face, FT_UInt index) {
    if (FT_Load_Glyph(face.face, index, FT_LOAD_NO_BITMAP) != 0) return false;
    if (face.embolden) FT_GlyphSlot_Embolden(face.face->glyph);
    return true;
}

void renderLine(FT_Library library, const ZQ_Text_Face& face, int64_t size, const char* text, int32_t horz,
                uint32_t color, ZQ_Pic_Base<ZQ_Pix_A32>& picture) {
    if (FT_Set_Pixel_Sizes(face.face, 0, static_cast<FT_UInt>(size)) != 0) return;

    std::vector<Glyph> glyphs;
    int64_t lineWidth = 0;
    for (auto p = reinterpret_cast<const unsigned char*>(text); *p;) {
        const FT_UInt index = FT_Get_Char_Index(face.face, nextCodePoint(p));
        const int64_t advance = loadGlyph(face, index) ? (face.face->glyph->advance.x + 32) >> 6 : 0;
        glyphs.push_back({index, advance});
        lineWidth += advance;
    }

    // The line's cell (ascent over descent) is centred; a cell taller than the picture is cut evenly.
    const FT_Size_Metrics& metrics = face.face->size->metrics;
    const int64_t ascent = (metrics.ascender + 63) >> 6, descent = (-metrics.descender + 63) >> 6;
    const int64_t baseline = floorHalf(picture.height - (ascent + descent)) + ascent;
    int64_t x = horz < 0 ? 0 : horz > 0 ? picture.width - lineWidth : floorHalf(picture.width - lineWidth);

    Canvas canvas{&picture,
                  0,
                  baseline,
                  static_cast<uint8_t>(color),
                  static_cast<uint8_t>(color >> 8),
                  static_cast<uint8_t>(color >> 16)};
    for (const Glyph& glyph : glyphs) {
        canvas.originX = x;
        x += glyph.advance;
        // The picture in the glyph's coordinates; glyphs wholly outside it are not rasterised.
        const FT_BBox clip{shortRange(-canvas.originX), shortRange(baseline - picture.height),
                           shortRange(picture.width - canvas.originX), shortRange(baseline)};
        if (clip.xMin >= clip.xMax || clip.yMin >= clip.yMax) continue;
        if (!loadGlyph(face, glyph.index) || face.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) continue;
        FT_Outline& outline = face.face->glyph->outline;
        FT_BBox box;
        FT_Outline_Get_CBox(&outline, &box);
        if (box.xMax <= clip.xMin * 64 || box.xMin >= clip.xMax * 64 || box.yMax <= clip.yMin * 64 ||
            box.yMin >= clip.yMax * 64)
            continue;
        FT_Raster_Params params{};
        params.source = &outline;
        params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
        params.gray_spans = paintSpans;
        params.user = &canvas;
        params.clip_box = clip;
        FT_Outline_Render(library, &outline, &params);
    }
}

}  // namespace

void ZQ_Wid_Text_Ft::update() {
    std::lock_guard settings(settingsLock_);
    if (!window) return;
    if (picture.width != width || picture.height != height) picture.create(width, height);
    if (picture.pixels)
        std::fill(picture.pixels,
                  picture.pixels + static_cast<std::ptrdiff_t>(picture.width) * picture.height,
                  ZQ_Pix_A32{0, 0, 0, 0});
    dirty_ = false;
    if (!picture.pixels || !text || !text[0]) return;

    FaceCache& faces = cache();
    std::lock_guard<std::mutex> hold(faces.lock);
    ZQ_Text_Face* face = font ? font : faces.find("sans-serif", 400);
    // A negative height asks for the same character height.
    const int64_t height = std::min<int64_t>(std::abs(int64_t(font ? fontSize : kDefaultSize)), kLargestSize);
    if (face && height > 0) renderLine(faces.library(), *face, height, text.get(), horz, color, picture);
}

void ZQ_Wid_Text_Ft::make_font() {
    if (!font_name || size == 0) return;
    FaceCache& faces = cache();
    std::lock_guard<std::mutex> hold(faces.lock);
    if (ZQ_Text_Face* face = faces.find(font_name.get(), bold ? 700 : 400)) {
        font = face;
        fontSize = size;
    }
}
