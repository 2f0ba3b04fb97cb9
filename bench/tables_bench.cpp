// Reads a generated TSV of at least 100 MiB with tdx::CsvFileReader and with the fast-cpp-csv
// parser (libfccp) in the same run, in paired rounds, and prints the median throughputs and
// their ratio with its goal.
//
//   tables_bench <folder> [MiB]     (default 128; the files are written into <folder>)
//
// Some quoted cells hold a line end. The other parser reads one line per row and cannot take
// those, so it reads a twin of the file in which each such line end is a space: the same bytes
// and cells otherwise, which the check of the cell bytes read confirms.

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wstringop-truncation"  // inside the other parser's header
#endif
#include <libfccp/csv.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tables/CsvFileReader.h"

namespace {

constexpr int kColumns = 8;

std::FILE* create(const std::filesystem::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror("cannot create the table file");
        std::exit(1);
    }
    return f;
}

// Rows like a game's item table: id, name, quoted text with doubled quotes, numbers, a flag,
// a vector, a longer description (quoted and over two lines in some rows), a sometimes empty
// cell. `flat` gets the same rows with a space for each line end inside a cell.
void generate(const std::filesystem::path& path, const std::filesystem::path& flatPath,
              std::size_t bytes) {
    std::FILE* f = create(path);
    std::FILE* flat = create(flatPath);
    std::mt19937 rng(42);
    const char* words[] = {
        "sword", "shield", "\xE9\xBE\x99", "potion", "arrow", "\xC3\xA9p\xC3\xA9",
        "gem",   "scroll", "boots",        "helm"};
    const char* header = "id\tname\tquote\tprice\tactive\tpos\tdescription\tnote\r\n";
    std::fputs(header, f);
    std::fputs(header, flat);
    std::size_t written = 0;
    std::string line;
    for (long id = 1; written < bytes; ++id) {
        line.clear();
        line += std::to_string(id);
        line += '\t';
        line += words[rng() % 10];
        line += '\t';
        if (rng() % 4 == 0) {
            line += "\"say \"\"hi\"\"\tnow\"";
        } else {
            line += "plain";
        }
        line += '\t';
        line += std::to_string(rng() % 100000) + "." + std::to_string(rng() % 100);
        line += rng() % 2 ? "\tTrue\t" : "\tFalse\t";
        line += std::to_string(rng() % 500) + "_" + std::to_string(rng() % 500);
        line += '\t';
        const bool twoLines = rng() % 8 == 0;
        std::size_t lineEnd = 0;
        if (twoLines)
            line += '"';
        for (int w = 0, n = 3 + static_cast<int>(rng() % 6); w < n; ++w) {
            if (w == 2 && twoLines) {
                lineEnd = line.size();
                line += '\n';
            } else if (w) {
                line += ' ';
            }
            line += words[rng() % 10];
        }
        if (twoLines)
            line += '"';
        line += '\t';
        if (rng() % 3)
            line += "n" + std::to_string(rng() % 1000);
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), f);
        if (lineEnd)
            line[lineEnd] = ' ';
        std::fwrite(line.data(), 1, line.size(), flat);
        written += line.size();
    }
    if (std::fclose(f) != 0 || std::fclose(flat) != 0) {
        std::perror("cannot write the table file");
        std::exit(1);
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

std::size_t readOurs(const std::filesystem::path& path) {
    tdx::CsvFileReader reader(path);
    std::vector<std::string> row;
    std::size_t total = 0;
    reader.ReadRow(row);  // header
    while (reader.ReadRow(row)) {
        for (const auto& cell : row)
            total += cell.size();
    }
    return total;
}

std::size_t readTheirs(const std::filesystem::path& path) {
    io::CSVReader<kColumns, io::trim_chars<>, io::double_quote_escape<'\t', '"'>> in(path.string());
    in.read_header(io::ignore_no_column, "id", "name", "quote", "price", "active", "pos",
                   "description", "note");
    std::string c[kColumns];
    std::size_t total = 0;
    while (in.read_row(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7])) {
        for (const auto& cell : c)
            total += cell.size();
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [MiB]\n", argv[0]);
        return 64;
    }
    const std::filesystem::path folder = argv[1];
    const std::size_t mib = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 128;
    const auto path = folder / "table.tsv";
    const auto flatPath = folder / "table-flat.tsv";
    generate(path, flatPath, std::max<std::size_t>(mib, 100) << 20);
    const double size = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    std::printf("table: %s, %.1f MiB, 5 paired rounds, medians\n", path.c_str(), size);

    std::vector<double> ours, theirs, ratios;
    std::size_t sums[2] = {0, 0};
    for (int round = 0; round < 5; ++round) {
        auto t0 = std::chrono::steady_clock::now();
        sums[0] = readOurs(path);
        const double o = size / seconds(std::chrono::steady_clock::now() - t0);
        t0 = std::chrono::steady_clock::now();
        sums[1] = readTheirs(flatPath);
        const double t = size / seconds(std::chrono::steady_clock::now() - t0);
        ours.push_back(o);
        theirs.push_back(t);
        ratios.push_back(o / t);
    }
    if (sums[0] != sums[1]) {
        std::printf("the readers disagree: %zu against %zu cell bytes\n", sums[0], sums[1]);
        return 1;
    }
    std::printf("tdx::CsvFileReader   %8.1f MiB/s\n", median(ours));
    std::printf("fast-cpp-csv-parser  %8.1f MiB/s\n", median(theirs));
    std::printf("ratio (ours / fccp)  %8.2f  (goal >= 2.0)\n", median(ratios));
    return 0;
}
