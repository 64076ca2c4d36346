#pragma once
// libxml2 prints what it cannot convert or parse to standard error, even
// when told to recover; the readers of books report failures their own way.

#include <libxml/xmlerror.h>

namespace tabrel {

/// Silences libxml2's messages on this thread while it lives.
class CQuietXml {
public:
    CQuietXml() : m_generic(xmlGenericError), m_genericContext(xmlGenericErrorContext)
    {
        xmlSetGenericErrorFunc(nullptr, &Drop);
        xmlSetStructuredErrorFunc(nullptr, &DropStructured);
    }
    ~CQuietXml()
    {
        xmlSetGenericErrorFunc(m_genericContext, m_generic);
        xmlSetStructuredErrorFunc(nullptr, nullptr);
    }
    CQuietXml(const CQuietXml&) = delete;
    CQuietXml& operator=(const CQuietXml&) = delete;

private:
    static void Drop(void*, const char*, ...) {}
    static void DropStructured(void*, xmlErrorPtr) {}

    xmlGenericErrorFunc m_generic;
    void* m_genericContext;
};

}  // namespace tabrel
