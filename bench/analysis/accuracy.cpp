// How close the detectability estimates come to the truth on real photos: each picture given on
// the command line (default: the photographs python3-skimage installs) whole and cut into
// 512 x 512 tiles; in each, Random X frames covering 0, 10, 30 and 60 % of the pixels, by
// lowest-bit replacement and by +-1 steps; the medians over all tiles and channels.

#include "analysis/detectability.h"
#include "cli/picturewords.h"
#include "imageio/imageio.h"
#include "stegano/commands.h"
#include "stegano/stegano.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

const char* const kSkimageData = "/usr/lib/python3/dist-packages/skimage/data/";
// Photographs only: the drawings, test patterns and bi-level pictures there are not what a hider uses.
const char* const kPhotos[] = {"astronaut.png",
                               "coffee.png",
                               "chelsea.png",
                               "motorcycle_left.png",
                               "motorcycle_right.png",
                               "ihc.png",
                               "camera.png",
                               "coins.png",
                               "moon.png",
                               "brick.png",
                               "grass.png",
                               "gravel.png",
                               "rocket.jpg",
                               "retina.jpg",
                               "hubble_deep_field.jpg"};
constexpr int32_t kTile = 512;
constexpr int kShares[] = {0, 10, 30, 60};

double Median(std::vector<double> values)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 != 0 ? values[half] : 0.5 * (values[half - 1] + values[half]);
}

Picture Crop(const Picture& source, int32_t x0, int32_t y0, int32_t width, int32_t height)
{
    Picture tile(width, height);
    for (int32_t y = 0; y < height; ++y)
        std::copy_n(source.ScanLine(y0 + y) + x0, width, tile.ScanLine(y));
    return tile;
}

struct Row
{
    std::vector<double> ws;      // estimates
    std::vector<double> wsError; // |estimate - truth|
    std::vector<double> wsOverClean;
    std::vector<double> spa;
    std::vector<double> spaError;
    std::vector<double> spaOverClean;
    std::vector<double> span;
    int verdicts[4] = {};
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    ConfigureImageReaders();
    std::vector<std::string> files;
    for (int k = 1; k < argc; ++k)
        files.emplace_back(argv[k]);
    if (files.empty()) {
        for (const char* name : kPhotos)
            files.push_back(std::string(kSkimageData) + name);
    }

    std::vector<Picture> tiles;
    std::vector<std::string> names;
    for (const std::string& file : files) {
        LoadResult loaded = LoadPicture(QString::fromStdString(file));
        if (!loaded.ok) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), PictureProblemText(loaded.problem).c_str());
            continue;
        }
        const Picture& picture = loaded.picture;
        int count = 0;
        for (int32_t y = 0; y + kTile <= picture.Height(); y += kTile) {
            for (int32_t x = 0; x + kTile <= picture.Width(); x += kTile) {
                tiles.push_back(Crop(picture, x, y, kTile, kTile));
                names.push_back(QFileInfo(QString::fromStdString(file)).fileName().toStdString() + " at " +
                                std::to_string(x) + "," + std::to_string(y));
                ++count;
            }
        }
        // A picture smaller than a tile, or not a whole number of tiles, also counts whole.
        if (picture.Width() != kTile || picture.Height() != kTile) {
            tiles.push_back(picture);
            names.push_back(QFileInfo(QString::fromStdString(file)).fileName().toStdString() + " whole");
            ++count;
        }
        std::printf("%-24s %5d x %-5d %d tile(s)\n", QFileInfo(QString::fromStdString(file)).fileName().toUtf8().data(),
                    picture.Width(), picture.Height(), count);
    }
    std::printf("%zu tiles\n\n", tiles.size());

    std::mt19937 random(2026);
    Row rows[2][std::size(kShares)];
    std::vector<std::string> misread;
    std::vector<std::string> cleanSuspected;
    for (std::size_t t = 0; t < tiles.size(); ++t) {
        const Picture& tile = tiles[t];
        const Detectability clean = AnalyseWords(tile.Words().data(), tile.Width(), tile.Height());
        if (clean.verdict != Verdict::Untouched)
            cleanSuspected.push_back(names[t] + ": " + VerdictText(clean));
        KeyMaterial key{};
        for (uint8_t& b : key)
            b = static_cast<uint8_t>(random());
        for (int steps = 0; steps < 2; ++steps) {
            for (std::size_t s = 0; s < std::size(kShares); ++s) {
                Picture stego = tile;
                double truth = 0.0;
                if (kShares[s] > 0) {
                    const int64_t pixels = static_cast<int64_t>(tile.PixelCount()) * kShares[s] / 100;
                    const int64_t n = (pixels - 17) / 3;
                    std::string message(static_cast<std::size_t>(n), '\0');
                    for (char& c : message)
                        c = static_cast<char>(random());
                    InsertOutcome outcome =
                        InsertCommand(tile, message, 0, SteganoMethod::RandomX, key, steps != 0 ? &random : nullptr);
                    if (!outcome.ok) {
                        std::fprintf(stderr, "insert refused: %lld bytes, at most %lld\n",
                                     static_cast<long long>(outcome.refusal.bytes),
                                     static_cast<long long>(outcome.refusal.largest));
                        return 1;
                    }
                    stego = std::move(outcome.picture);
                    truth = static_cast<double>(TStegano::FramePixels(n)) / static_cast<double>(tile.PixelCount());
                }
                const Detectability found = AnalyseWords(stego.Words().data(), stego.Width(), stego.Height());
                Row& row = rows[steps][s];
                for (std::size_t c = 0; c < 3; ++c) {
                    row.ws.push_back(found.weightedStego[c]);
                    row.wsError.push_back(std::fabs(found.weightedStego[c] - truth));
                    row.wsOverClean.push_back(found.weightedStego[c] - clean.weightedStego[c]);
                    row.spa.push_back(found.samplePairs[c]);
                    row.spaError.push_back(std::fabs(found.samplePairs[c] - truth));
                    row.spaOverClean.push_back(found.samplePairs[c] - clean.samplePairs[c]);
                }
                row.span.push_back(found.sequentialSpan);
                ++row.verdicts[static_cast<int>(found.verdict)];
                // Every frame here is scattered; none starts at the top.
                if (found.verdict == Verdict::Sequential)
                    misread.push_back(names[t] + ", " + (steps != 0 ? "+-1 " : "lowest bit ") +
                                      std::to_string(kShares[s]) + " %");
            }
        }
    }

    std::printf("| hiding | share of pixels | WS median | WS median abs. error | WS median above clean | "
                "SPA median | SPA median abs. error | SPA median above clean | chi-square span median | "
                "verdicts untouched / suspected / sequential / cannot judge |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    for (int steps = 0; steps < 2; ++steps) {
        for (std::size_t s = 0; s < std::size(kShares); ++s) {
            const Row& row = rows[steps][s];
            std::printf("| %s | %d %% | %.3f | %.3f | %.3f | %.3f | %.3f | %.3f | %.3f | %d / %d / %d / %d |\n",
                        steps != 0 ? "+-1" : "lowest bit", kShares[s], Median(row.ws), Median(row.wsError),
                        Median(row.wsOverClean), Median(row.spa), Median(row.spaError), Median(row.spaOverClean),
                        Median(row.span), row.verdicts[0], row.verdicts[1], row.verdicts[2], row.verdicts[3]);
        }
    }
    std::printf("\nTiles without a message that the verdict does not call untouched: %zu\n", cleanSuspected.size());
    for (const std::string& c : cleanSuspected)
        std::printf("  %s\n", c.c_str());
    std::printf("\nScattered frames called a message at the top: %zu\n", misread.size());
    for (const std::string& m : misread)
        std::printf("  %s\n", m.c_str());
    return 0;
}
