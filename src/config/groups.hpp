#pragma once
// Groups with their notes in tables `groups` and `notes`. Each operation holds
// the database lock for its run.
#include <string>
#include <vector>

#include "config/group_record.hpp"
#include "base/result.hpp"

namespace quillpane::config::groups {

// Every group by sort order, each with its notes (possibly empty). The first
// unreadable row fails the whole list.
Result<std::vector<ProjectGroup>> list();

// Inserts or replaces the group (a stored one keeps its place, a new one goes
// last), then replaces its notes.
Status save(const ProjectGroup& group);

// Deletes the group's notes, then the group. Projects keep their groupId.
Status remove(const std::string& id);

// Rewrites each given group with its notes, sort order = its index.
Status save_order(const std::vector<ProjectGroup>& groups);

}  // namespace quillpane::config::groups
