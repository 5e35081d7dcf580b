#include "db/import_json.hpp"

namespace quillpane::db {

// The legacy-file import fills this in; until then a first run imports nothing.
Status import_json_inner(const std::filesystem::path& /*data_dir*/, Connection& /*connection*/) {
  return {};
}

}  // namespace quillpane::db
