// Builds the 19,968-byte palette table (26 tables x 256 entries, red, green, blue) from the palettes'
// anchor colours and band colours. Integer arithmetic only, so the bytes do not depend on the compiler.
//
//   palette_gen engine OUT       the engine's table
//   palette_gen application OUT  the application's table (a curved grey in place of the exact ramp)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Channels are int so that Lerp can form negative differences; main narrows them to bytes at the
// end, so table colours must stay within 0..255.
struct Rgb {
    int r, g, b;
};

// Must ascend from 0 to 255, since BuildSmooth writes only the entries between neighbouring
// anchors. The last segment spans 31 steps and the others 32, so the divisor is taken from each
// pair.
constexpr int kAnchorAt[9] = {0, 32, 64, 96, 128, 160, 192, 224, 255};

// Smooth palettes: colours at the nine anchor entries. Palette 1 differs between the two variants.
struct Smooth {
    // BuildPalette searches for this number, so the order of the rows does not matter.
    int palette;
    Rgb anchors[9];
};

// The colour anchors read as a table, one palette a row.
// clang-format off
const Smooth kSmooth[] = {
    {0, {{3, 0, 0}, {111, 12, 21}, {207, 26, 38}, {232, 60, 18}, {255, 95, 0}, {255, 157, 0}, {255, 219, 4},
         {255, 237, 131}, {255, 255, 253}}},
    {3, {{246, 229, 222}, {207, 215, 209}, {155, 200, 195}, {122, 186, 181}, {149, 168, 164}, {200, 147, 145},
         {239, 122, 121}, {255, 88, 91}, {250, 9, 34}}},
    {4, {{0, 0, 14}, {56, 0, 143}, {147, 0, 156}, {200, 16, 135}, {231, 71, 21}, {245, 123, 0}, {254, 182, 0},
         {255, 230, 55}, {255, 255, 246}}},
    {7, {{0, 0, 151}, {0, 36, 255}, {0, 201, 255}, {20, 237, 103}, {73, 226, 0}, {178, 230, 0}, {250, 189, 0},
         {255, 93, 0}, {255, 2, 0}}},
    {8, {{0, 0, 151}, {0, 36, 255}, {37, 201, 255}, {77, 199, 199}, {100, 101, 101}, {188, 100, 41}, {255, 124, 0},
         {255, 220, 20}, {255, 249, 206}}},
    {10, {{1, 3, 74}, {0, 62, 155}, {0, 113, 223}, {66, 170, 61}, {210, 215, 3}, {253, 177, 18}, {252, 39, 57},
          {250, 99, 111}, {255, 228, 205}}},
    {11, {{6, 0, 6}, {242, 0, 242}, {30, 0, 189}, {0, 206, 240}, {0, 148, 66}, {160, 200, 0}, {227, 127, 0},
          {215, 74, 74}, {251, 239, 239}}},
    {12, {{53, 2, 0}, {54, 33, 0}, {84, 65, 0}, {136, 97, 0}, {196, 129, 0}, {239, 160, 0}, {254, 192, 0},
          {244, 223, 0}, {229, 254, 0}}},
};
// clang-format on

const Smooth kEngineGrey = {1,
                            {{0, 0, 0},
                             {32, 32, 32},
                             {64, 64, 64},
                             {96, 96, 96},
                             {128, 128, 128},
                             {160, 160, 160},
                             {192, 192, 192},
                             {224, 224, 224},
                             {255, 255, 255}}};
// Both greys carry palette number 1, which kSmooth leaves out; BuildPalette picks between them
// before it searches the lists.
const Smooth kApplicationGrey = {1,
                                 {{4, 1, 0},
                                  {26, 23, 22},
                                  {55, 53, 53},
                                  {91, 89, 89},
                                  {130, 129, 128},
                                  {169, 168, 168},
                                  {205, 205, 204},
                                  {235, 235, 234},
                                  {255, 255, 255}}};

// Banded palettes: ten flat bands joined by short linear transitions.
constexpr int kBandFirst[10] = {0, 26, 52, 77, 103, 129, 155, 181, 207, 233};
// Last entries are inclusive. The entries strictly between one band's last and the next band's
// first form the transition: 23, 24 and 25 after the first band, but only 75 and 76 after the
// third.
constexpr int kBandLast[10] = {22, 48, 74, 100, 126, 151, 177, 203, 229, 255};

struct Banded {
    int palette;
    Rgb bands[10];
};

const Banded kBanded[] = {
    {2,
     {{0, 0, 0},
      {28, 28, 28},
      {57, 57, 57},
      {85, 85, 85},
      {113, 113, 113},
      {142, 142, 142},
      {170, 170, 170},
      {198, 198, 198},
      {227, 227, 227},
      {255, 255, 255}}},
    {5,
     {{0, 0, 0},
      {41, 0, 137},
      {122, 0, 157},
      {185, 4, 149},
      {217, 41, 97},
      {238, 93, 5},
      {248, 139, 0},
      {254, 191, 0},
      {255, 232, 63},
      {255, 255, 249}}},
    {6,
     {{24, 24, 208},
      {64, 64, 255},
      {15, 181, 204},
      {0, 164, 0},
      {0, 0, 124},
      {255, 160, 210},
      {255, 16, 16},
      {255, 160, 92},
      {249, 128, 0},
      {255, 210, 30}}},
    {9,
     {{0, 0, 0},
      {255, 0, 255},
      {0, 0, 255},
      {0, 255, 255},
      {0, 255, 0},
      {255, 255, 0},
      {255, 150, 0},
      {255, 0, 0},
      {255, 200, 200},
      {255, 255, 255}}},
};

// a + (b - a) * num / den, rounded half away from zero.
int Lerp(int a, int b, int num, int den) {
    // Cannot overflow here: the largest product is 255 * 32 = 8160.
    const int delta = (b - a) * num;
    // Integer division truncates towards zero, so a negative delta is negated, rounded and negated
    // back. With delta -16 and den 32 this gives -((32 + 32) / 64) = -1, where the positive
    // formula would give 0.
    const int rounded = delta >= 0 ? (2 * delta + den) / (2 * den) : -((-2 * delta + den) / (2 * den));
    return a + rounded;
}

// Each channel is rounded on its own. With num 0 the result is exactly a, and with num equal to
// den exactly b, so anchor colours survive unchanged.
Rgb LerpRgb(const Rgb& a, const Rgb& b, int num, int den) {
    return Rgb{Lerp(a.r, b.r, num, den), Lerp(a.g, b.g, num, den), Lerp(a.b, b.b, num, den)};
}

void BuildSmooth(const Smooth& s, Rgb table[256]) {
    for (int seg = 0; seg < 8; ++seg) {
        const int k0 = kAnchorAt[seg], k1 = kAnchorAt[seg + 1];
        // Both ends are included, so an inner anchor is written by two segments with the same
        // colour, and the last segment reaches entry 255.
        for (int k = k0; k <= k1; ++k) table[k] = LerpRgb(s.anchors[seg], s.anchors[seg + 1], k - k0, k1 - k0);
    }
}

void BuildBanded(const Banded& b, Rgb table[256]) {
    for (int band = 0; band < 10; ++band) {
        for (int k = kBandFirst[band]; k <= kBandLast[band]; ++k) table[k] = b.bands[band];
        // The last band has no successor; going on would read past the end of kBandFirst and
        // b.bands.
        if (band == 9) break;
        const int k0 = kBandLast[band], k1 = kBandFirst[band + 1];
        // Steps are counted from the band's last flat entry to the next band's first. In palette
        // 2, entries 23 to 25 lie between 0 and 28 with a divisor of 4, giving 7, 14 and 21.
        for (int k = k0 + 1; k < k1; ++k) table[k] = LerpRgb(b.bands[band], b.bands[band + 1], k - k0, k1 - k0);
    }
}

// Fills all 256 entries and returns true, or returns false with the table untouched when no list
// holds the number. The application flag affects palette 1 only.
bool BuildPalette(int palette, bool application, Rgb table[256]) {
    if (palette == 1) {
        BuildSmooth(application ? kApplicationGrey : kEngineGrey, table);
        return true;
    }
    for (const Smooth& s : kSmooth) {
        if (s.palette == palette) {
            BuildSmooth(s, table);
            return true;
        }
    }
    for (const Banded& b : kBanded) {
        if (b.palette == palette) {
            BuildBanded(b, table);
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Bad usage exits with 2, while a failure to build or write exits with 1.
    if (argc != 3 || (std::strcmp(argv[1], "engine") != 0 && std::strcmp(argv[1], "application") != 0)) {
        std::fprintf(stderr, "usage: palette_gen engine|application OUT\n");
        return 2;
    }
    const bool application = std::strcmp(argv[1], "application") == 0;
    std::vector<unsigned char> bytes;
    bytes.reserve(26 * 768);
    // Pair q holds palette 12 - q: its normal table, then its exact reverse.
    for (int q = 0; q < 13; ++q) {
        Rgb table[256];
        // Every palette is built before the output is opened, so a number missing from the lists
        // ends the run without truncating an existing file.
        if (!BuildPalette(12 - q, application, table)) return 1;
        for (int reversed = 0; reversed < 2; ++reversed) {
            for (int k = 0; k < 256; ++k) {
                // Tables 2q and 2q + 1 share one build. Palette 1 is pair 11, so it fills tables
                // 22 and 23, starting at byte 22 * 768 = 16896.
                const Rgb& c = table[reversed ? 255 - k : k];
                bytes.push_back(static_cast<unsigned char>(c.r));
                bytes.push_back(static_cast<unsigned char>(c.g));
                bytes.push_back(static_cast<unsigned char>(c.b));
            }
        }
    }
    // Binary mode matters: a text stream on Windows would expand each byte of value 10 into two.
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose comes first in the condition so that it runs even after a short write; buffered data
    // may also fail only at this point.
    return std::fclose(out) == 0 && ok ? 0 : 1;
}
