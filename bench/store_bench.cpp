// The project store at the scale of a heavy user, on a real database file in
// the temp folder:
//   ./build/store_bench
// list_projects: 1,000 projects with 50 notes and 2 pinned servers each, read
//   whole and turned into the page's JSON.
// list_projects_records_only: the same read without the reply text.
// save_projects_order: the same 1,000 projects rewritten in a new order, with
//   their notes and pinned servers.
// save_projects_order_bare: 1,000 projects without notes or servers (the
//   sidebar's drag-and-drop after a fresh start).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/project_storage.hpp"
#include "config/project_wire.hpp"
#include "db/database.hpp"

namespace {

using namespace quillpane;
namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kProjects = 1000;
constexpr int kNotesPerProject = 50;

// Builds the record from JSON through project_from_json, and throws if that rejects it. The
// content depends on the arguments alone, so each run works on the same data.
config::ProjectConfig make_project(int i, bool with_children) {
  const std::string id = "project-" + std::to_string(i);
  json value = json::object();
  value["id"] = id;
  value["name"] = "Project " + std::to_string(i);
  value["rootPath"] = "/home/user/src/" + id;
  value["terminalMode"] = "embedded";
  value["layout"] = json::parse(R"({"version":2,"root":{"type":"split","children":[{"type":"pane","id":"a"},{"type":"pane","id":"b"}]}})");
  value["createdAt"] = "2024-01-01T00:00:00.000Z";
  value["updatedAt"] = "2024-06-01T00:00:00.000Z";
  value["color"] = "#89b4fa";
  // True for 0, 7, 14 and so on up to 994: 143 of the 1,000 projects.
  value["starred"] = i % 7 == 0;
  value["icon"] = "folder";
  // Without children the two keys are left out altogether, rather than set to empty arrays.
  if (with_children) {
    json notes = json::array();
    for (int n = 0; n < kNotesPerProject; ++n) {
      json note = json::object();
      // The project's id is part of the note's id, as in project-3-note-7, which keeps ids
      // distinct across the whole store and not just within one project.
      note["id"] = id + "-note-" + std::to_string(n);
      note["content"] = "A note of a few words, as people write them: item " + std::to_string(n);
      // Notes 0, 10, 20, 30 and 40 carry one attachment each, so five of a project's 50 do; the
      // others get an empty array.
      note["attachments"] = n % 10 == 0 ? json::parse(R"([{"id":"a","filePath":"/d/note-images/x.png","fileName":"x.png","mimeType":"image/png","addedAt":"2024-01-01"}])")
                                        : json::array();
      note["categoryValues"] = json::parse(R"({"priority":"high","type":"bug"})");
      note["createdAt"] = "2024-01-01T00:00:00.000Z";
      note["updatedAt"] = "2024-01-02T00:00:00.000Z";
      notes.push_back(std::move(note));
    }
    value["notes"] = std::move(notes);
    json servers = json::array();
    for (int port : {3000, 5173}) {
      json server = json::object();
      server["id"] = id + "-" + std::to_string(port);
      server["url"] = "http://localhost:" + std::to_string(port);
      server["hostname"] = "localhost";
      server["port"] = port;
      server["pinnedAt"] = "2024-01-01T00:00:00.000Z";
      servers.push_back(std::move(server));
    }
    value["pinnedServers"] = std::move(servers);
  }
  auto project = config::project_from_json(value);
  if (!project) throw std::runtime_error(project.error());
  return std::move(project).value();
}

// With children this makes 50,000 notes and 2,000 pinned servers in total. The vector's order is
// the one that save_order receives.
std::vector<config::ProjectConfig> make_projects(bool with_children) {
  std::vector<config::ProjectConfig> projects;
  for (int i = 0; i < kProjects; ++i) projects.push_back(make_project(i, with_children));
  return projects;
}

// A fresh store in its own temp folder, installed as DATABASE.
class Store {
 public:
  Store() {
    std::string pattern = (fs::temp_directory_path() / "quillpane-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    // DATABASE is shared by the whole process, so it is cleared before the new database goes in;
    // the destructor clears it again for the next Store.
    db::DATABASE.reset_for_tests();
    // The callback does nothing and returns a default Status.
    auto opened = db::open_database(dir_, db::MIGRATIONS, [](const fs::path&, db::Connection&) { return Status{}; });
    if (!opened) throw std::runtime_error(opened.error());
    // Ownership passes to DATABASE; this class keeps just the folder's path for the clean-up.
    db::DATABASE.set(std::make_unique<db::Database>(std::move(opened).value()));
  }
  ~Store() {
    // The database is let go first, and its folder is deleted after that. The error code keeps
    // remove_all from throwing out of a destructor.
    db::DATABASE.reset_for_tests();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

 private:
  fs::path dir_;
};

// Fills the store through the same save_order that the save benchmarks time. A failure throws, so
// no benchmark goes on with an empty store.
void fill(const std::vector<config::ProjectConfig>& projects) {
  if (auto saved = config::storage::save_order(projects); !saved) throw std::runtime_error(saved.error());
}

void list_projects(benchmark::State& state) {
  // The library may call this function several times while it settles on an iteration count. Each
  // call then builds and fills a store of its own, outside the timed loop.
  Store store;
  fill(make_projects(true));
  size_t bytes = 0;
  for (auto _ : state) {
    auto listed = config::storage::list();
    if (!listed) throw std::runtime_error(listed.error());
    // Building the text is part of the timed work; the size also feeds the counter below, which
    // shows the last iteration's reply in units of 1,000,000 bytes.
    bytes = config::projects_json_text(*listed).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["reply_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(list_projects)->Unit(benchmark::kMillisecond);

// The store's part alone: the queries and the records, without the reply text.
void list_projects_records_only(benchmark::State& state) {
  Store store;
  fill(make_projects(true));
  for (auto _ : state) {
    auto listed = config::storage::list();
    if (!listed) throw std::runtime_error(listed.error());
    // The records are read and dropped; using their count keeps the result from being optimised
    // away.
    benchmark::DoNotOptimize(listed->size());
  }
}
BENCHMARK(list_projects_records_only)->Unit(benchmark::kMillisecond);

void save_order_bench(benchmark::State& state, bool with_children) {
  Store store;
  auto projects = make_projects(with_children);
  fill(projects);
  for (auto _ : state) {
    // Each save thus gets an order different from the stored one: first 999 down to 0, then 0 up
    // to 999 again, and so on. The reversal itself is inside the timed loop.
    std::reverse(projects.begin(), projects.end());
    if (auto saved = config::storage::save_order(projects); !saved) throw std::runtime_error(saved.error());
  }
}

// A named wrapper fixes the flag, and its name is what the report shows.
void save_projects_order(benchmark::State& state) { save_order_bench(state, true); }
BENCHMARK(save_projects_order)->Unit(benchmark::kMillisecond);

void save_projects_order_bare(benchmark::State& state) { save_order_bench(state, false); }
BENCHMARK(save_projects_order_bare)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
