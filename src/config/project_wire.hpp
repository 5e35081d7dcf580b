#pragma once
// The reply text of a project list, written straight out: a list of a
// thousand projects with their notes is megabytes of JSON, and building it as
// a document tree first costs several times more than the queries behind it.
#include <string>
#include <vector>

#include "config/project_record.hpp"

namespace quillpane::config {

// The same text as nlohmann::ordered_json(projects).dump().
std::string projects_json_text(const std::vector<ProjectConfig>& projects);

}  // namespace quillpane::config
