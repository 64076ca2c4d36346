// The libraries that only some uses of a tool need (speech for --ipa, zip
// and XML for books) are loaded at their first call, not at every start:
// each function the tools call is defined here and forwards to the real one,
// found with dlopen and dlsym on first use. The declarations come from the
// libraries' own headers, so a signature that differs does not compile.

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <espeak-ng/speak_lib.h>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <zip.h>

namespace {

class Library {
public:
    explicit Library(const char* soname) : m_soname(soname) {}

    // The address of `name`; a library or symbol that cannot be had ends the
    // process, as the dynamic loader would have at the start.
    void* Symbol(const char* name)
    {
        // call_once opens the library at most once, even when several threads ask for symbols at
        // the same time. A failed dlopen leaves m_handle null and is never retried, so every later
        // Symbol call on this library ends the process. RTLD_NOW resolves all of the library's own
        // references at once, so a missing dependency shows up here and not in the middle of a
        // later call.
        std::call_once(m_opened, [this] { m_handle = ::dlopen(m_soname, RTLD_NOW | RTLD_LOCAL); });
        // Without a handle, dlsym is not called, and dlerror below reports why dlopen failed.
        void* symbol = m_handle ? ::dlsym(m_handle, name) : nullptr;
        if (!symbol) {
            // dlerror returns the latest error and clears it. A second call with no new error
            // therefore gets null, which is printed as "not found".
            const char* why = ::dlerror();
            std::fprintf(stderr, "%s: cannot load %s from %s: %s\n", program_invocation_short_name, name, m_soname,
                         why ? why : "not found");
            // Status 2 is also the value tabrel-lookup uses for its errors.
            std::exit(2);
        }
        return symbol;
    }

private:
    // Kept as given, not copied: the string must stay valid for as long as the object is used.
    const char* m_soname;
    std::once_flag m_opened;
    // Null until call_once has run, and still null after a failed dlopen.
    void* m_handle = nullptr;
};

// Nothing is opened when these objects are constructed. Each library is opened on the first call
// of one of its wrappers below, and it stays open for the rest of the process.
Library g_espeak(TABREL_SONAME_ESPEAK);
Library g_xml(TABREL_SONAME_XML);
Library g_zip(TABREL_SONAME_ZIP);

// The real function of the same type as `Fn`, looked up once.
template <auto Fn>
auto Real(Library& library, const char* name)
{
    // A function-local static exists once per Fn, so each wrapper runs its look-up on its first
    // call only. Later calls skip both call_once and dlsym, and the library and name arguments are
    // then unused. decltype(Fn) is the pointer type of the function as the header declares it, so
    // the cast gives that exact signature.
    static const auto real = reinterpret_cast<decltype(Fn)>(library.Symbol(name));
    return real;
}

}  // namespace

// &fn is the wrapper defined in this file and serves only for its type. #fn becomes the symbol
// name that dlsym looks up in the library's own handle.
#define TABREL_REAL(library, fn) Real<&fn>(library, #fn)

// Speech.
int espeak_Initialize(espeak_AUDIO_OUTPUT output, int buflength, const char* path, int options)
{
    // Every wrapper works the same way: it looks up the real function on first use, then passes
    // the arguments through unchanged and returns the result.
    return TABREL_REAL(g_espeak, espeak_Initialize)(output, buflength, path, options);
}
espeak_ERROR espeak_SetParameter(espeak_PARAMETER parameter, int value, int relative)
{
    return TABREL_REAL(g_espeak, espeak_SetParameter)(parameter, value, relative);
}
void espeak_SetSynthCallback(t_espeak_callback* callback)
{
    TABREL_REAL(g_espeak, espeak_SetSynthCallback)(callback);
}
espeak_ERROR espeak_SetVoiceByProperties(espeak_VOICE* voice)
{
    return TABREL_REAL(g_espeak, espeak_SetVoiceByProperties)(voice);
}
espeak_ERROR espeak_Synth(const void* text, size_t size, unsigned int position, espeak_POSITION_TYPE positionType,
                          unsigned int endPosition, unsigned int flags, unsigned int* uniqueIdentifier, void* userData)
{
    return TABREL_REAL(g_espeak, espeak_Synth)(text, size, position, positionType, endPosition, flags,
                                               uniqueIdentifier, userData);
}
espeak_ERROR espeak_Terminate()
{
    return TABREL_REAL(g_espeak, espeak_Terminate)();
}
const char* espeak_TextToPhonemes(const void** text, int textMode, int phonemeMode)
{
    return TABREL_REAL(g_espeak, espeak_TextToPhonemes)(text, textMode, phonemeMode);
}

// XML and HTML.
htmlDocPtr htmlReadMemory(const char* buffer, int size, const char* url, const char* encoding, int options)
{
    // All the XML wrappers share g_xml. Whichever of them is called first opens the library, and a
    // failure ends the process whatever function was asked for.
    return TABREL_REAL(g_xml, htmlReadMemory)(buffer, size, url, encoding, options);
}
xmlDocPtr xmlReadMemory(const char* buffer, int size, const char* url, const char* encoding, int options)
{
    return TABREL_REAL(g_xml, xmlReadMemory)(buffer, size, url, encoding, options);
}
xmlNodePtr xmlDocGetRootElement(const xmlDoc* doc)
{
    return TABREL_REAL(g_xml, xmlDocGetRootElement)(doc);
}
void xmlFreeDoc(xmlDocPtr doc)
{
    TABREL_REAL(g_xml, xmlFreeDoc)(doc);
}
void xmlSetGenericErrorFunc(void* context, xmlGenericErrorFunc handler)
{
    TABREL_REAL(g_xml, xmlSetGenericErrorFunc)(context, handler);
}
void xmlSetStructuredErrorFunc(void* context, xmlStructuredErrorFunc handler)
{
    TABREL_REAL(g_xml, xmlSetStructuredErrorFunc)(context, handler);
}
// The accessors for libxml's error handler and its context are forwarded like any other call.
xmlGenericErrorFunc* __xmlGenericError()
{
    return TABREL_REAL(g_xml, __xmlGenericError)();
}
void** __xmlGenericErrorContext()
{
    return TABREL_REAL(g_xml, __xmlGenericErrorContext)();
}

// Zip archives.
int zip_close(zip_t* archive)
{
    // All the zip wrappers share g_zip, so a tool that only speaks never opens the zip library.
    return TABREL_REAL(g_zip, zip_close)(archive);
}
void zip_discard(zip_t* archive)
{
    TABREL_REAL(g_zip, zip_discard)(archive);
}
void zip_error_fini(zip_error_t* error)
{
    TABREL_REAL(g_zip, zip_error_fini)(error);
}
void zip_error_init(zip_error_t* error)
{
    TABREL_REAL(g_zip, zip_error_init)(error);
}
int zip_fclose(zip_file_t* file)
{
    return TABREL_REAL(g_zip, zip_fclose)(file);
}
zip_int64_t zip_file_add(zip_t* archive, const char* name, zip_source_t* source, zip_flags_t flags)
{
    return TABREL_REAL(g_zip, zip_file_add)(archive, name, source, flags);
}
zip_file_t* zip_fopen_index(zip_t* archive, zip_uint64_t index, zip_flags_t flags)
{
    return TABREL_REAL(g_zip, zip_fopen_index)(archive, index, flags);
}
zip_int64_t zip_fread(zip_file_t* file, void* buffer, zip_uint64_t size)
{
    return TABREL_REAL(g_zip, zip_fread)(file, buffer, size);
}
zip_int64_t zip_name_locate(zip_t* archive, const char* name, zip_flags_t flags)
{
    return TABREL_REAL(g_zip, zip_name_locate)(archive, name, flags);
}
zip_t* zip_open_from_source(zip_source_t* source, int flags, zip_error_t* error)
{
    return TABREL_REAL(g_zip, zip_open_from_source)(source, flags, error);
}
int zip_set_file_compression(zip_t* archive, zip_uint64_t index, zip_int32_t method, zip_uint32_t level)
{
    return TABREL_REAL(g_zip, zip_set_file_compression)(archive, index, method, level);
}
// zip_source_buffer and zip_source_buffer_create pass freeWhenDone through unchanged, so ownership
// of the data stays as the library defines it.
zip_source_t* zip_source_buffer(zip_t* archive, const void* data, zip_uint64_t size, int freeWhenDone)
{
    return TABREL_REAL(g_zip, zip_source_buffer)(archive, data, size, freeWhenDone);
}
zip_source_t* zip_source_buffer_create(const void* data, zip_uint64_t size, int freeWhenDone, zip_error_t* error)
{
    return TABREL_REAL(g_zip, zip_source_buffer_create)(data, size, freeWhenDone, error);
}
int zip_source_close(zip_source_t* source)
{
    return TABREL_REAL(g_zip, zip_source_close)(source);
}
void zip_source_free(zip_source_t* source)
{
    TABREL_REAL(g_zip, zip_source_free)(source);
}
void zip_source_keep(zip_source_t* source)
{
    TABREL_REAL(g_zip, zip_source_keep)(source);
}
int zip_source_open(zip_source_t* source)
{
    return TABREL_REAL(g_zip, zip_source_open)(source);
}
zip_int64_t zip_source_read(zip_source_t* source, void* buffer, zip_uint64_t size)
{
    return TABREL_REAL(g_zip, zip_source_read)(source, buffer, size);
}
int zip_source_seek(zip_source_t* source, zip_int64_t offset, int whence)
{
    return TABREL_REAL(g_zip, zip_source_seek)(source, offset, whence);
}
zip_int64_t zip_source_tell(zip_source_t* source)
{
    return TABREL_REAL(g_zip, zip_source_tell)(source);
}
// The stat calls are forwarded the same way as the rest.
int zip_stat_index(zip_t* archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t* stat)
{
    return TABREL_REAL(g_zip, zip_stat_index)(archive, index, flags, stat);
}
void zip_stat_init(zip_stat_t* stat)
{
    TABREL_REAL(g_zip, zip_stat_init)(stat);
}
