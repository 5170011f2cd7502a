#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>

// Makes realistic catalogues: Cyrillic names in Windows-1251, disk labels and dates, about
// fifty bytes an entry, the same bytes for the same seed on every machine.
class CatalogueGenerator {
public:
    explicit CatalogueGenerator(std::uint64_t seed) : random_(seed) {}

    // The bytes of a data.txt holding count entries.
    std::string Catalogue(std::size_t count);
    // The same, with the disk of entry i (from 0) as the function gives it.
    std::string Catalogue(std::size_t count, const std::function<std::string(std::size_t)>& disk);

private:
    std::string Name();
    std::string Disk();
    std::string Date();
    std::size_t Below(std::size_t bound);

    std::mt19937_64 random_;
};
