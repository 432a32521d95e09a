// The interface-repository files the environment variable TOVIR names, kept
// when the host's path search finds them.
#pragma once

#include <optional>
#include <string>

class CUL_OS_Services;

namespace tov {

// The found items of VALUE, in their order, separated by ';'; none when
// VALUE is null or no item is found.
std::optional<std::string> filter_repository_paths(const char *value, CUL_OS_Services *services);

// The process-wide list, filtered when the evaluator is made.
const std::optional<std::string> &repository_paths();
void set_repository_paths(std::optional<std::string> paths);

} // namespace tov
