// quorvex-report's index.html.
#include "page.hpp"

std::string renderPage(const Report&, const std::vector<std::string>&, const std::string&) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>quorvex report</title></head><body></body></html>\n";
}
