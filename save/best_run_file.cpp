// Writing the best run file beside the score file.
#include "save/best_run_file.h"
#include <cstdint>
#include "save/data_file.h"

bool WriteBestRunFile(const std::string& text) {
    return ReplaceFile(kBestRunPath, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}
