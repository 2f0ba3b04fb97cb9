// Reads one generated TSV of at least 100 MiB with tdx::CsvFileReader and with the fast-cpp-csv
// parser (libfccp) in the same run, and prints both throughputs and their ratio.
//
//   tables_bench [MiB]     (default 128; the file lives in the system's temporary folder)

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wstringop-truncation"  // inside the other parser's header
#endif
#include <libfccp/csv.h>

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

// Rows like a game's item table: id, name, quoted text with doubled quotes, numbers, a flag,
// a vector, a longer description, a sometimes empty cell. No line ends inside cells, since the
// other parser reads one line per row.
void generate(const std::filesystem::path& path, std::size_t bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror("cannot create the table file");
        std::exit(1);
    }
    std::mt19937 rng(42);
    const char* words[] = {
        "sword", "shield", "\xE9\xBE\x99", "potion", "arrow", "\xC3\xA9p\xC3\xA9",
        "gem",   "scroll", "boots",        "helm"};
    std::fputs("id\tname\tquote\tprice\tactive\tpos\tdescription\tnote\r\n", f);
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
        for (int w = 0, n = 3 + static_cast<int>(rng() % 6); w < n; ++w) {
            if (w)
                line += ' ';
            line += words[rng() % 10];
        }
        line += '\t';
        if (rng() % 3)
            line += "n" + std::to_string(rng() % 1000);
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), f);
        written += line.size();
    }
    std::fclose(f);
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
    const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 128;
    const auto path = std::filesystem::temp_directory_path() / "quill_tables_bench.tsv";
    generate(path, std::max<std::size_t>(mib, 100) << 20);
    const double size = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    std::printf("table: %s, %.1f MiB\n", path.c_str(), size);

    double best[2] = {1e30, 1e30};
    std::size_t sums[2] = {0, 0};
    for (int round = 0; round < 3; ++round) {
        for (int which = 0; which < 2; ++which) {
            const auto t0 = std::chrono::steady_clock::now();
            sums[which] = which == 0 ? readOurs(path) : readTheirs(path);
            best[which] = std::min(best[which], seconds(std::chrono::steady_clock::now() - t0));
        }
    }
    std::filesystem::remove(path);
    if (sums[0] != sums[1]) {
        std::printf("the readers disagree: %zu against %zu cell bytes\n", sums[0], sums[1]);
        return 1;
    }
    const double ours = size / best[0];
    const double theirs = size / best[1];
    std::printf("tdx::CsvFileReader   %8.1f MiB/s\n", ours);
    std::printf("fast-cpp-csv-parser  %8.1f MiB/s\n", theirs);
    std::printf("ratio (ours / fccp)  %8.2f\n", ours / theirs);
    return 0;
}
