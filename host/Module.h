#pragma once

// A loaded VST 3 module and its class factory.
//
//   Module m("/path/Zelvar.vst3");   // bundle directory, or a path to the .so
//   if (!m.ok()) report(m.error());
//
// A module can also wrap a GetPluginFactory function that lives in this
// process, so a plug-in linked into a test executable goes through exactly
// the same code as one loaded from disk.
//
// The module owns the host context (an IHostApplication) that its factory
// (through IPluginFactory3::setHostContext) and, by default, its plug-in
// instances receive.
//
// The factory is released, ModuleExit called and the library closed in the
// destructor, so every object created through the factory (PluginInstance)
// must be gone first.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/SharedLibrary.h"
#include "pluginterfaces/base/ipluginbase.h"

namespace Steinberg::Vst {
class HostApplication;
}

namespace zelvar::host {

struct ClassInfo
{
    Steinberg::FUID cid;
    std::string name;
    std::string category;      // e.g. "Audio Module Class"
    std::string subCategories; // e.g. "Fx|Distortion"; empty without IPluginFactory2
    std::string vendor;
    std::string version;
    std::string sdkVersion;
    Steinberg::int32 cardinality = 0;
    Steinberg::uint32 classFlags = 0;

    // 32 hex digits, the form used in moduleinfo files and logs.
    std::string cidString() const;
};

class Module
{
public:
    static constexpr const char* kAudioModuleClass = "Audio Module Class";

    explicit Module(const std::string& path);
    explicit Module(::GetFactoryProc getFactory);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    bool ok() const { return factory_ != nullptr; }
    const std::string& error() const { return error_; }
    // The binary that was opened; empty for an in-process module.
    const std::string& binaryPath() const { return binaryPath_; }

    Steinberg::IPluginFactory* factory() const { return factory_; }
    // The IHostApplication handed to the factory and to plug-in instances.
    Steinberg::FUnknown* hostContext() const;
    // Class infos, version 2 fields filled when the factory offers them.
    std::vector<ClassInfo> classes() const;
    std::optional<ClassInfo> firstClassOfCategory(const std::string& category) const;

    // Looks up an export of the loaded binary; nullptr in-process or when absent.
    void* symbol(const char* name) const { return library_.symbol(name); }

private:
    bool resolveBinary(const std::string& path);
    void adoptFactory(Steinberg::IPluginFactory* factory);
    bool fail(const std::string& message);
    void unload();

    std::string error_;
    std::string binaryPath_;
    std::unique_ptr<Steinberg::Vst::HostApplication> hostContext_;
    SharedLibrary library_;
    Steinberg::IPluginFactory* factory_ = nullptr;
    bool factoryHasContext_ = false;
};

} // namespace zelvar::host
