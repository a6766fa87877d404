// Loading the test descriptions: files from fixtures/ and inline texts.
#pragma once

#include "vstgui/uidescription/UIDescription.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

inline std::vector<uint8_t> readFixture(const std::string& name)
{
    std::ifstream file(std::string(ZELVAR_UIDESC_FIXTURES) + "/" + name, std::ios::binary);
    if (!file)
        throw std::runtime_error("missing fixture " + name);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline std::vector<uint8_t> bytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

// A version 1 document around the given sections.
inline std::string document(const std::string& body)
{
    return "<vstgui-ui-description version=\"1\">" + body + "</vstgui-ui-description>";
}
