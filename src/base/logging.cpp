/*
 * Keeps the level directives, one stderr sink and one logger per target in a single process-wide
 * state guarded by a mutex. init_with replaces the directives and adjusts the loggers that already
 * exist, while get creates a missing logger under the current directives. The two can therefore
 * run in either order: a logger asked for before init starts at the error level and is adjusted
 * later.
 */
#include "base/logging.hpp"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include <spdlog/sinks/stdout_color_sinks.h>

namespace quillpane::logging {
namespace {

// The mutex guards all the other members; init_with and get hold it for their whole run.
struct State {
  std::mutex mutex;
  std::vector<Directive> directives;
  std::shared_ptr<spdlog::sinks::sink> sink;
  std::unordered_map<std::string, std::shared_ptr<spdlog::logger>> loggers;
};

State& state() {
  static State s;
  return s;
}

std::string trim(std::string_view s) {
  auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

std::optional<spdlog::level::level_enum> parse_level(const std::string& name) {
  static const std::pair<const char*, spdlog::level::level_enum> kLevels[] = {
      {"trace", spdlog::level::trace}, {"debug", spdlog::level::debug},
      {"info", spdlog::level::info},   {"warn", spdlog::level::warn},
      {"error", spdlog::level::err},   {"off", spdlog::level::off},
  };
  for (auto& [n, l] : kLevels)
    if (name == n) return l;
  return std::nullopt;
}

}  // namespace

std::vector<Directive> parse_directives(std::string_view text) {
  std::vector<Directive> out;
  size_t start = 0;
  // The bound includes size() so that the last entry is handled too; start then becomes size() + 1
  // and ends the loop. For "a," the last entry is empty and is skipped.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    std::string entry = trim(text.substr(start, comma - start));
    start = comma + 1;
    if (entry.empty()) continue;
    auto eq = entry.find('=');
    // Without "=", a word that is a level name applies to all targets through the empty target;
    // another word is taken as a target.
    if (eq == std::string::npos) {
      if (auto level = parse_level(entry)) out.push_back({"", *level});
      else out.push_back({entry, spdlog::level::trace});  // a bare target enables everything
    } else if (auto level = parse_level(trim(entry.substr(eq + 1)))) {
      out.push_back({trim(entry.substr(0, eq)), *level});
    }
  }
  return out;
}

spdlog::level::level_enum level_for(const std::vector<Directive>& directives,
                                    std::string_view target) {
  auto level = spdlog::level::err;
  size_t best = 0;
  bool found = false;
  for (const auto& d : directives) {
    // The two characters after the prefix must be "::", so "quillpane_lib::pty" covers
    // "quillpane_lib::pty::session" but not "quillpane_lib::ptyx".
    bool matches = d.target.empty() || target == d.target ||
                   (target.size() > d.target.size() && target.starts_with(d.target) &&
                    target.substr(d.target.size(), 2) == "::");
    if (!matches) continue;
    // With >=, the later of two equally long matches wins: "info,warn" gives warn.
    if (!found || d.target.size() >= best) {
      level = d.level;
      best = d.target.size();
      found = true;
    }
  }
  return level;
}

void init_with(std::string_view directives) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.directives = parse_directives(directives);
  if (!s.sink) s.sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  // Callers keep their logger pointers, so new levels must be set on the existing objects.
  for (auto& [target, logger] : s.loggers) logger->set_level(level_for(s.directives, target));
}

void init() {
  const char* value = std::getenv(kEnvVar);
  init_with(value ? value : "");
}

std::shared_ptr<spdlog::logger> get(const std::string& target) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (auto it = s.loggers.find(target); it != s.loggers.end()) return it->second;
  if (!s.sink) s.sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  auto logger = std::make_shared<spdlog::logger>(target, s.sink);
  logger->set_pattern("[%Y-%m-%dT%H:%M:%S.%e %^%l%$ %n] %v");
  logger->set_level(level_for(s.directives, target));
  logger->flush_on(spdlog::level::warn);
  s.loggers.emplace(target, logger);
  return logger;
}

}  // namespace quillpane::logging
