/*
 * Implements the VST 3 class factory as a list of registered classes, each a description, a create
 * function and an opaque context passed back to that function. The host reads descriptions in
 * three forms (PClassInfo, PClassInfo2, PClassInfoW), all cut from the stored PClassInfo2.
 * createInstance finds a class by its cid and asks the new object for the wanted interface. The
 * factory counts its own references and holds one on the host context until it is replaced or the
 * factory is destroyed.
 */
#include "sdk/PluginFactory.h"

#include "pluginterfaces/base/ustring.h"

#include <cstring>

namespace Steinberg {

void copyToField(char8* field, size_t fieldSize, const char8* text)
{
    if (fieldSize == 0)
        return;
    // A null text counts as empty, so the field becomes all zeros; with fieldSize 4, "hello"
    // becomes "hel" and a terminator, and every byte after the text is zeroed.
    size_t length = text ? std::strlen(text) : 0;
    if (length >= fieldSize)
        length = fieldSize - 1;
    if (length > 0)
        std::memcpy(field, text, length);
    std::memset(field + length, 0, fieldSize - length);
}

namespace {
template <size_t N>
void toUtf16Field(char16 (&field)[N], const char8* text)
{
    // Class texts are ASCII; converting through UString keeps the result
    // terminated inside the field.
    UString(field, static_cast<int32>(N)).fromAscii(text);
    // Set again in case the conversion filled the whole field.
    field[N - 1] = 0;
}
} // namespace

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo(info) {}

CPluginFactory::~CPluginFactory()
{
    // Drops the reference taken by setHostContext.
    if (hostContext)
        hostContext->release();
}

bool CPluginFactory::registerClass(const PClassInfo2& info, CreateInstanceFunction createFunction,
                                   void* context)
{
    // A class without a create function is refused; duplicate cids are not checked, and lookups
    // find the first matching entry.
    if (!createFunction)
        return false;
    classes.push_back(ClassEntry{info, createFunction, context});
    return true;
}

bool CPluginFactory::isClassRegistered(const FUID& cid) const
{
    for (const auto& entry : classes)
        if (FUID::fromTUID(entry.info.cid) == cid)
            return true;
    return false;
}

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID interfaceId, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(interfaceId, IPluginFactory3::iid) ||
        FUnknownPrivate::iidEqual(interfaceId, IPluginFactory2::iid) ||
        FUnknownPrivate::iidEqual(interfaceId, IPluginFactory::iid) ||
        FUnknownPrivate::iidEqual(interfaceId, FUnknown::iid))
    {
        // Every accepted IID yields the same object, with a reference added for the caller.
        addRef();
        *obj = static_cast<IPluginFactory3*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API CPluginFactory::addRef()
{
    return ++refCount;
}

uint32 PLUGIN_API CPluginFactory::release()
{
    const uint32 remaining = --refCount;
    // The count starts at one, so the creator's reference also counts toward deletion.
    if (remaining == 0)
        delete this;
    return remaining;
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (!info)
        return kInvalidArgument;
    std::memcpy(info, &factoryInfo, sizeof(PFactoryInfo));
    return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses()
{
    return static_cast<int32>(classes.size());
}

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    if (!info || index < 0 || index >= countClasses())
        return kInvalidArgument;
    // Narrows the stored PClassInfo2, cutting each text to the smaller field.
    const PClassInfo2& source = classes[static_cast<size_t>(index)].info;
    std::memcpy(info->cid, source.cid, sizeof(TUID));
    info->cardinality = source.cardinality;
    copyToField(info->category, PClassInfo::kCategorySize, source.category);
    copyToField(info->name, PClassInfo::kNameSize, source.name);
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    if (!info || index < 0 || index >= countClasses())
        return kInvalidArgument;
    std::memcpy(info, &classes[static_cast<size_t>(index)].info, sizeof(PClassInfo2));
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    if (!info || index < 0 || index >= countClasses())
        return kInvalidArgument;
    const PClassInfo2& source = classes[static_cast<size_t>(index)].info;
    std::memcpy(info->cid, source.cid, sizeof(TUID));
    info->cardinality = source.cardinality;
    copyToField(info->category, PClassInfo::kCategorySize, source.category);
    toUtf16Field(info->name, source.name);
    info->classFlags = source.classFlags;
    copyToField(info->subCategories, PClassInfo2::kSubCategoriesSize, source.subCategories);
    toUtf16Field(info->vendor, source.vendor);
    toUtf16Field(info->version, source.version);
    toUtf16Field(info->sdkVersion, source.sdkVersion);
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString classId, FIDString interfaceId, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    if (!classId || !interfaceId)
        return kInvalidArgument;
    for (const auto& entry : classes)
    {
        if (!FUnknownPrivate::iidEqual(entry.info.cid, classId))
            continue;
        FUnknown* instance = entry.create(entry.context);
        if (!instance)
            return kOutOfMemory;
        // The create function hands over its initial reference; the caller
        // gets the asked-for interface with a reference of its own.
        const tresult result = instance->queryInterface(interfaceId, obj);
        instance->release();
        if (result != kResultOk)
            *obj = nullptr;
        // Any failure of the query, whatever its code, is reported as kNoInterface.
        return result == kResultOk ? kResultOk : kNoInterface;
    }
    return kNoInterface;
}

tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown* context)
{
    // The new context gets its reference before the old one loses its own, so setting the same
    // context twice never drops its count to zero in between.
    if (context)
        context->addRef();
    if (hostContext)
        hostContext->release();
    hostContext = context;
    return kResultOk;
}

} // namespace Steinberg
