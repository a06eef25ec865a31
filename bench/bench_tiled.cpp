// Reading a level map with TiledMap against parsing the same file with pugixml alone: the
// ratio is what our checks and tile decoding cost on top of the XML parse.
#include <benchmark/benchmark.h>
#include <zlib.h>
#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "flixel/system/FlxAssets.h"
#include "flixel/tiled/TiledMap.h"

namespace {

// The label names the file's two benchmarks and is the key for finding their times again in
// main(); the path is what both of them open.
struct MapFile {
    std::string label;
    std::string path;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Stands in for the shipped levels when they are absent: four 1000 x 250 layers in zlib.
std::string writeBigMap() {
    const int w = 1000, h = 250;
    std::vector<unsigned char> raw(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < raw.size() / 4; ++i) {
        // Sets the low byte of a little-endian 32-bit tile value and leaves the other three at
        // zero, so the values run from 0 to 60. Every seventh cell is empty: cell 7 gets 0, cell 8
        // gets 1 + 8 = 9 and cell 60 wraps round to 1.
        raw[i * 4] = static_cast<unsigned char>(i % 7 == 0 ? 0 : 1 + i % 60);
    }
    // The buffer is sized for the worst case. compress2 then overwrites packedSize with the length
    // really used, so the loop below must go by packedSize and not by packed.size().
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9);
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string b64;
    // Base64: three bytes make a 24-bit number that is cut into four 6-bit letters. Bytes missing
    // from the last group count as zero and their letters become "=", so a lone last byte 0x4D
    // gives 19 and 16, written "TQ==".
    for (uLongf i = 0; i < packedSize; i += 3) {
        const unsigned v = (packed[i] << 16) | ((i + 1 < packedSize ? packed[i + 1] : 0) << 8) |
                           (i + 2 < packedSize ? packed[i + 2] : 0);
        b64 += abc[(v >> 18) & 63];
        b64 += abc[(v >> 12) & 63];
        b64 += i + 1 < packedSize ? abc[(v >> 6) & 63] : '=';
        b64 += i + 2 < packedSize ? abc[v & 63] : '=';
    }
    std::string xml =
        "<map orientation=\"orthogonal\" width=\"1000\" height=\"250\" "
        "tilewidth=\"16\" tileheight=\"16\">\n";
    for (const char* name : {"back", "mid", "front", "collide"}) {
        xml += std::string(" <layer name=\"") + name +
               "\" width=\"1000\" height=\"250\"><data encoding=\"base64\" "
               "compression=\"zlib\">" +
               b64 + "</data></layer>\n";
    }
    xml += "</map>\n";
    std::string path =
        (std::filesystem::temp_directory_path() / "korvessa_bench_big_map.tmx").string();
    // The stream is a temporary that closes at the end of this statement, so the file is flushed
    // before its path is handed out.
    std::ofstream(path, std::ios::binary) << xml;
    return path;
}

std::vector<MapFile> mapFiles() {
    std::vector<MapFile> files;
    // A level that is absent is passed over. One level found is enough to keep the generated map
    // out of the run.
    for (int level = 1; level <= 3; ++level) {
        const std::string path = "assets/maps/level" + std::to_string(level) + "/level" +
                                 std::to_string(level) + "_map.tmx";
        if (flixel::FlxAssets::exists(path)) {
            files.push_back({"level" + std::to_string(level), flixel::FlxAssets::resolve(path)});
        }
    }
    if (files.empty()) {
        files.push_back({"generated_1000x250x4", writeBigMap()});
    }
    return files;
}

void readWithTiledMap(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        // The map is built and destroyed inside the loop, so each iteration pays for the whole
        // read and for freeing the result.
        flixel::TiledMap map(path);
        benchmark::DoNotOptimize(map.layers.data());
    }
}

void parseWithPugixml(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        // The same work up to the XML tree: read the file, parse it.
        const std::string text = slurp(path);
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size()));
    }
}

// Keeps each run's time per iteration so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // With repetitions the library reports the single runs first and the aggregates after
            // them, so the median overwrites what the runs stored. Without repetitions the one
            // iteration run stays.
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        // The base class still has to print the usual table; this override only listens in.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    // The root has to be set before mapFiles() looks up its relative asset paths.
    flixel::FlxAssets::setRoot(KORVESSA_BUILD_DIR);
    const std::vector<MapFile> files = mapFiles();
    for (const MapFile& file : files) {
        benchmark::RegisterBenchmark(("TiledMap/" + file.label).c_str(), readWithTiledMap,
                                     file.path);
        benchmark::RegisterBenchmark(("PugixmlOnly/" + file.label).c_str(), parseWithPugixml,
                                     file.path);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const MapFile& file : files) {
        const auto ours = reporter.times.find("TiledMap/" + file.label);
        const auto plain = reporter.times.find("PugixmlOnly/" + file.label);
        // A benchmark filter can leave out either half of a pair, and then no ratio is printed.
        // Both times are in the same default unit, so 12 against 8 prints as 1.50x.
        if (ours != reporter.times.end() && plain != reporter.times.end() && plain->second > 0) {
            std::printf("%s: TiledMap takes %.2fx the time of pugixml alone (%s)\n",
                        file.label.c_str(), ours->second / plain->second, file.path.c_str());
        }
    }
    benchmark::Shutdown();
    return 0;
}
