// The directory walk: one level, in the order the directory lists its entries.
#pragma once

#include <functional>
#include <string>

// Calls visit with each entry's path (the directory and the name joined by one
// "/") and its name, "." and ".." left out. False when the directory cannot be
// opened or its listing fails part-way (after the entries listed before).
bool walkEntries(const std::string& directory,
                 const std::function<void(const std::string& fullPath, const std::string& name)>& visit);
