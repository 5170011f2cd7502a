#pragma once

#include <QString>

#include <string>

// Whole files for the bench's programs, beside kartoteka's own file layer so as not to measure
// it: read in one go, and written in one go or the program ends saying which file it could not
// write.
std::string ReadWhole(const QString& path);
void WriteWhole(const QString& path, const std::string& bytes);
