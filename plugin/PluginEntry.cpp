// The library's VST 3 entry points: the class factory and the two calls
// some hosts make right after loading and before unloading.
#include "plugin/Processor.h"
#include "plugin/ProductInfo.h"
#include "sdk/PluginFactory.h"

#include "pluginterfaces/base/fplatform.h"

using namespace Steinberg;

namespace {
// Hosts call GetPluginFactory from one thread while loading; the factory
// lives until its last reference is released.
CPluginFactory* factoryInstance = nullptr;

class ProcessorFactory : public CPluginFactory
{
public:
    using CPluginFactory::CPluginFactory;
    ~ProcessorFactory() override
    {
        if (factoryInstance == this)
            factoryInstance = nullptr;
    }
};
} // namespace

extern "C" {

SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
    if (factoryInstance)
    {
        factoryInstance->addRef();
        return factoryInstance;
    }

    PFactoryInfo factoryInfo;
    copyToField(factoryInfo.vendor, PFactoryInfo::kNameSize, Sock2VST3::kVendor);
    copyToField(factoryInfo.url, PFactoryInfo::kURLSize, Sock2VST3::kVendorUrl);
    copyToField(factoryInfo.email, PFactoryInfo::kEmailSize, Sock2VST3::kFactoryEmail);
    factoryInfo.flags = PFactoryInfo::kUnicode;
    factoryInstance = new ProcessorFactory(factoryInfo);

    PClassInfo2 classInfo;
    Sock2VST3::Processor::cid.toTUID(classInfo.cid);
    classInfo.cardinality = PClassInfo::kManyInstances;
    copyToField(classInfo.category, PClassInfo::kCategorySize, Sock2VST3::kClassCategory);
    copyToField(classInfo.name, PClassInfo::kNameSize, Sock2VST3::kClassName);
    classInfo.classFlags = 0;
    copyToField(classInfo.subCategories, PClassInfo2::kSubCategoriesSize, Sock2VST3::kSubCategories);
    copyToField(classInfo.vendor, PClassInfo2::kVendorSize, "");
    copyToField(classInfo.version, PClassInfo2::kVersionSize, Sock2VST3::kClassVersion);
    copyToField(classInfo.sdkVersion, PClassInfo2::kVersionSize, Sock2VST3::kSdkVersionText);
    factoryInstance->registerClass(classInfo, &Sock2VST3::Processor::createInstance);
    return factoryInstance;
}

SMTG_EXPORT_SYMBOL bool InitDll()
{
    return true;
}

SMTG_EXPORT_SYMBOL bool ExitDll()
{
    return true;
}

} // extern "C"
