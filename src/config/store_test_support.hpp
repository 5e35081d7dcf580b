#pragma once
// A migrated store on a throwaway database, installed as the process-wide
// DATABASE for the test's lifetime, and fixture files beside the tests.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/database.hpp"
#include "db/test_support.hpp"

namespace quillpane::config::testing {

class TempStore {
 public:
  TempStore() {
    db::DATABASE.reset_for_tests();
    auto opened = db::open_database(dir_.path(), db::MIGRATIONS,
                                    [](const std::filesystem::path&, db::Connection&) { return Status{}; });
    if (!opened) throw std::runtime_error(opened.error());
    db::DATABASE.set(std::make_unique<db::Database>(std::move(opened).value()));
  }
  ~TempStore() { db::DATABASE.reset_for_tests(); }
  TempStore(const TempStore&) = delete;
  TempStore& operator=(const TempStore&) = delete;

  const std::filesystem::path& dir() const { return dir_.path(); }

  std::vector<std::string> rows(std::string_view sql) {
    return db::with_connection([&](db::Connection& c) { return db::testing::query_rows(c, sql); });
  }
  std::string joined(std::string_view sql) {
    return db::with_connection([&](db::Connection& c) { return db::testing::query_joined(c, sql); });
  }
  void exec(std::string_view sql) {
    db::with_connection([&](db::Connection& c) { db::testing::exec_or_throw(c, sql); });
  }

 private:
  db::testing::TempDir dir_;
};

// testdata/<name> beside the test source that asks for it.
inline std::filesystem::path testdata(const char* test_source, std::string_view name) {
  return std::filesystem::path(test_source).parent_path() / "testdata" / name;
}

inline nlohmann::json read_fixture(const char* test_source, std::string_view name) {
  std::ifstream in(testdata(test_source, name));
  if (!in) throw std::runtime_error("missing fixture " + std::string(name));
  return nlohmann::json::parse(in);
}

// The ordered wire form of a record, for comparing key order as well as values.
template <class T>
std::string wire(const T& value) {
  return nlohmann::ordered_json(value).dump();
}

}  // namespace quillpane::config::testing
