/*
 * Finds and opens a module binary, runs its entry, and takes its factory. An in-process
 * GetPluginFactory function can be used instead. Both constructors end in adoptFactory, which
 * creates the host context and offers it to factories that implement IPluginFactory3. Every
 * failure goes through fail(), which records the message and calls unload(), so factory_ stays
 * null and ok() is false. unload() releases the factory, withdraws the context, calls exitModule
 * and closes the library, in that order; the destructor runs the same path. classes() reads
 * version 2 class infos where the factory gives them and falls back to version 1 per class.
 */
#include "host/Module.h"

#include <filesystem>
#include <system_error>

#include "host/Strings.h"
#include "pluginterfaces/base/funknown.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

namespace zelvar::host {

using namespace Steinberg;
namespace fs = std::filesystem;

std::string ClassInfo::cidString() const
{
    // 32 hex digits plus the terminator, zero-filled so the string ends even if toString writes
    // less.
    char8 text[33] = {};
    cid.toString(text);
    return std::string(text);
}

Module::Module(const std::string& path)
{
    if (!resolveBinary(path))
        return;
    std::string loaderError;
    if (!library_.open(binaryPath_, loaderError))
    {
        fail("cannot open '" + binaryPath_ + "': " + loaderError);
        return;
    }
    // Check every required export before running any module code.
    auto getFactory = reinterpret_cast<::GetFactoryProc>(library_.symbol("GetPluginFactory"));
    if (getFactory == nullptr)
    {
        fail("'" + binaryPath_ + "' is not a VST 3 module: missing export GetPluginFactory");
        return;
    }
    std::string entryError;
    if (!library_.enterModule(entryError))
    {
        fail("'" + binaryPath_ + "': " + entryError);
        return;
    }
    // The factory is requested only after the module entry succeeded.
    IPluginFactory* factory = getFactory();
    if (factory == nullptr)
    {
        fail("'" + binaryPath_ + "': GetPluginFactory returned null");
        return;
    }
    adoptFactory(factory);
}

Module::Module(::GetFactoryProc getFactory)
{
    if (getFactory == nullptr)
    {
        fail("no GetPluginFactory function given");
        return;
    }
    IPluginFactory* factory = getFactory();
    if (factory == nullptr)
    {
        fail("GetPluginFactory returned null");
        return;
    }
    adoptFactory(factory);
}

Module::~Module()
{
    unload();
}

void Module::adoptFactory(IPluginFactory* factory)
{
    factory_ = factory;
    // The context is created before the IPluginFactory3 check, so hostContext() is non-null for
    // every ok module, including factories that cannot take it.
    hostContext_ = std::make_unique<Vst::HostApplication>();
    FUnknownPtr<IPluginFactory3> factory3(factory_);
    // Set only when the factory accepted the context, so unload() withdraws only a context that
    // was actually handed over.
    if (factory3 && factory3->setHostContext(hostContext_.get()) == kResultOk)
        factoryHasContext_ = true;
}

FUnknown* Module::hostContext() const
{
    return hostContext_.get();
}

bool Module::resolveBinary(const std::string& path)
{
    std::error_code ec;
    // The path is UTF-8 on every system (on Windows a narrow path would be
    // read in the ANSI code page).
    const fs::path p = fs::u8path(path);
    const fs::file_status status = fs::status(p, ec);
    // With the error_code overload, a status error such as a denied permission is reported as
    // "does not exist".
    if (ec || !fs::exists(status))
        return fail("'" + path + "' does not exist");
    if (fs::is_regular_file(status))
    {
        // A regular file is taken as the binary itself, with no check of its extension, and the
        // path string is kept as given.
        binaryPath_ = path;
        return true;
    }
    if (!fs::is_directory(status))
        return fail("'" + path + "' is neither a bundle directory nor a library file");

    // A trailing separator would leave the stem empty.
    const fs::path bundle = p.has_filename() ? p : p.parent_path();
    // For example "Zelvar.vst3" passes; "Zelvar" or "Zelvar.vst3.bak" do not.
    if (bundle.extension() != ".vst3")
        return fail("'" + path + "' is a directory but not a VST 3 bundle (expected a name ending in .vst3)");
    const fs::path archDir = bundle / "Contents" / SharedLibrary::architectureFolder();
    if (!fs::is_directory(archDir, ec))
        return fail("'" + path + "' is not a VST 3 bundle for this platform: missing Contents/"
                    + SharedLibrary::architectureFolder());
    // The stem of "Zelvar.vst3" is "Zelvar". bundleBinaryPath builds from it a path relative to
    // the bundle, which is then checked to be a regular file.
    const fs::path binary = bundle / fs::u8path(SharedLibrary::bundleBinaryPath(bundle.stem().u8string()));
    if (!fs::is_regular_file(binary, ec))
        return fail("bundle '" + path + "' has no " + binary.filename().u8string() + " inside Contents/"
                    + SharedLibrary::architectureFolder());
    binaryPath_ = binary.u8string();
    return true;
}

bool Module::fail(const std::string& message)
{
    error_ = message;
    // Also runs for failures partway through construction, so a library opened before a later
    // check failed is closed again.
    unload();
    return false;
}

void Module::unload()
{
    // The factory belongs to the module's code, so it goes before ModuleExit
    // and ModuleExit before the code is unmapped.
    if (factory_ != nullptr)
    {
        // Our context dies with this object; a factory that outlives it (one
        // linked into the process) must not keep pointing at it.
        if (factoryHasContext_)
        {
            // The factory is queried again, because the pointer from adoptFactory went out of
            // scope there.
            FUnknownPtr<IPluginFactory3> factory3(factory_);
            if (factory3)
                factory3->setHostContext(nullptr);
            factoryHasContext_ = false;
        }
        // Drops the reference that came from GetPluginFactory.
        factory_->release();
        factory_ = nullptr;
    }
    // Runs even when no factory was taken, for example when GetPluginFactory returned null after
    // enterModule had succeeded.
    library_.exitModule();
    library_.close();
}

std::vector<ClassInfo> Module::classes() const
{
    std::vector<ClassInfo> out;
    if (factory_ == nullptr)
        return out;
    // Null when the factory lacks IPluginFactory2; every class then goes through the version 1
    // branch.
    FUnknownPtr<IPluginFactory2> factory2(factory_);
    const int32 count = factory_->countClasses();
    for (int32 i = 0; i < count; ++i)
    {
        ClassInfo info;
        PClassInfo2 info2;
        // The fallback is per class: if getClassInfo2 fails for one index, that class is still
        // read through getClassInfo.
        if (factory2 && factory2->getClassInfo2(i, &info2) == kResultOk)
        {
            info.cid = FUID::fromTUID(info2.cid);
            info.name = fromFixed(info2.name, sizeof(info2.name));
            info.category = fromFixed(info2.category, sizeof(info2.category));
            info.subCategories = fromFixed(info2.subCategories, sizeof(info2.subCategories));
            info.vendor = fromFixed(info2.vendor, sizeof(info2.vendor));
            info.version = fromFixed(info2.version, sizeof(info2.version));
            info.sdkVersion = fromFixed(info2.sdkVersion, sizeof(info2.sdkVersion));
            info.cardinality = info2.cardinality;
            info.classFlags = info2.classFlags;
        }
        else
        {
            PClassInfo info1;
            // A class whose info cannot be read at all is skipped, so positions in the result need
            // not match factory indices.
            if (factory_->getClassInfo(i, &info1) != kResultOk)
                continue;
            info.cid = FUID::fromTUID(info1.cid);
            info.name = fromFixed(info1.name, sizeof(info1.name));
            info.category = fromFixed(info1.category, sizeof(info1.category));
            info.cardinality = info1.cardinality;
        }
        out.push_back(std::move(info));
    }
    return out;
}

std::optional<ClassInfo> Module::firstClassOfCategory(const std::string& category) const
{
    // The match is exact and case-sensitive, and the first one in factory order wins; moving out
    // of the temporary vector is fine because it is discarded.
    for (ClassInfo& info : classes())
        if (info.category == category)
            return std::move(info);
    return std::nullopt;
}

} // namespace zelvar::host
