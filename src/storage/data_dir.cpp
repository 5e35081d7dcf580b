/*
 * Hands on the shell's folder, or its error, unchanged.
 */
#include "storage/data_dir.hpp"

namespace quillpane::storage {

Result<std::filesystem::path> resolve_data_dir(shell::Shell& app) { return app.app_data_dir(); }

}  // namespace quillpane::storage
