#pragma once
// Projects with their notes and pinned servers in tables `projects`, `notes`
// and `pinned_servers`. Each operation holds the database lock for its run.
#include <string>
#include <vector>

#include "config/project_record.hpp"
#include "base/result.hpp"

namespace quillpane::config::storage {

// Every project in ascending sort order, each with its notes and pinned
// servers (possibly empty). The first unreadable row fails the whole list.
Result<std::vector<ProjectConfig>> list();

// Writes the project's row in place (a new one goes after the last, a stored
// one keeps its place), then replaces its notes and pinned servers. Rows that
// refer to the project (worktree records) are left alone.
Status save(const ProjectConfig& project);

// Deletes the project's notes, then the project; its pinned servers and
// worktree records go with it. An unknown id succeeds.
Status remove(const std::string& id);

// Rewrites each given project whole with sort order = its index.
Status save_order(const std::vector<ProjectConfig>& projects);

}  // namespace quillpane::config::storage
