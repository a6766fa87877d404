// What the factory tells hosts about the product and its one class.
#pragma once

namespace Sock2VST3 {

constexpr const char* kVendor = "Orvessa";
constexpr const char* kVendorUrl = "https://orvessa.example";
constexpr const char* kFactoryEmail = "Zelvar 0.0.3.0";
constexpr const char* kClassName = "ZelvarV0030";
constexpr const char* kClassCategory = "Audio Module Class";
constexpr const char* kSubCategories = "FX|Distortion";
constexpr const char* kClassVersion = "0.0.3.0";
constexpr const char* kSdkVersionText = "VST 3.6.6";

} // namespace Sock2VST3
