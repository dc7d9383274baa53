// The libmpv client and render API as functions of this library: each one calls the entry point of
// the same name in libmpv, which the first call of any of them opens: the file named with
// `mpvlibrary::setFileName`, else the first of the lookup's candidates (mpvlibrary.h). When libmpv
// cannot be opened, the reason is written to the error output once and every call fails the way
// libmpv reports failures: `mpv_create` gives null, calls returning a status give
// MPV_ERROR_GENERIC, `mpv_client_api_version` gives 0. Calls that take a handle are never reached
// then, since no handle was created.
#include "mpvlibrary.h"

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/stream_cb.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Guards g_fileName alone, which one thread may set while another makes the first libmpv call and
// reads it. The bound entry points need no lock of their own: the static in api() takes care of
// them.
std::mutex g_fileNameLock;
// Empty means that no file was named, and the lookup's candidates are tried instead.
std::string g_fileName;

// What a call gives when libmpv is missing.
template <typename R>
R failed()
{
    // For a void result there is nothing to return, so the body is empty. The rows of the table
    // with a void result leave their last field blank, which makes the stub's call
    // `failed<void>()` and selects this overload, since V cannot be deduced without an argument.
    if constexpr (!std::is_void_v<R>)
        return R{};
}
// Chosen when the row gives a fallback. R is named by the stub and V is deduced from the value,
// taken by value so that a string literal arrives as a `const char *`.
template <typename R, typename V>
R failed(V value)
{
    // The cast lets a row write its fallback plainly: the int 0 becomes an unsigned long, int64_t
    // or uint64_t, and the enumerator MPV_ERROR_GENERIC becomes the int that status calls return.
    return static_cast<R>(value);
}

// Every entry point: result type, name, parameters, arguments, result without libmpv.
#define ZELVO_MPV_API(X)                                                                                              \
    X(unsigned long, mpv_client_api_version, (void), (), 0)                                                           \
    X(const char *, mpv_error_string, (int error), (error), "libmpv could not be loaded")                             \
    X(void, mpv_free, (void *data), (data), )                                                                         \
    X(const char *, mpv_client_name, (mpv_handle * ctx), (ctx), "")                                                   \
    X(int64_t, mpv_client_id, (mpv_handle * ctx), (ctx), 0)                                                           \
    X(mpv_handle *, mpv_create, (void), (), nullptr)                                                                  \
    X(int, mpv_initialize, (mpv_handle * ctx), (ctx), MPV_ERROR_GENERIC)                                              \
    X(void, mpv_destroy, (mpv_handle * ctx), (ctx), )                                                                 \
    X(void, mpv_terminate_destroy, (mpv_handle * ctx), (ctx), )                                                       \
    X(mpv_handle *, mpv_create_client, (mpv_handle * ctx, const char *name), (ctx, name), nullptr)                    \
    X(mpv_handle *, mpv_create_weak_client, (mpv_handle * ctx, const char *name), (ctx, name), nullptr)               \
    X(int, mpv_load_config_file, (mpv_handle * ctx, const char *filename), (ctx, filename), MPV_ERROR_GENERIC)        \
    X(int64_t, mpv_get_time_us, (mpv_handle * ctx), (ctx), 0)                                                         \
    X(void, mpv_free_node_contents, (mpv_node * node), (node), )                                                      \
    X(int, mpv_set_option, (mpv_handle * ctx, const char *name, mpv_format format, void *data),                       \
      (ctx, name, format, data), MPV_ERROR_GENERIC)                                                                   \
    X(int, mpv_set_option_string, (mpv_handle * ctx, const char *name, const char *data), (ctx, name, data),          \
      MPV_ERROR_GENERIC)                                                                                              \
    X(int, mpv_command, (mpv_handle * ctx, const char **args), (ctx, args), MPV_ERROR_GENERIC)                        \
    X(int, mpv_command_node, (mpv_handle * ctx, mpv_node * args, mpv_node * result), (ctx, args, result),             \
      MPV_ERROR_GENERIC)                                                                                              \
    X(int, mpv_command_ret, (mpv_handle * ctx, const char **args, mpv_node *result), (ctx, args, result),             \
      MPV_ERROR_GENERIC)                                                                                              \
    X(int, mpv_command_string, (mpv_handle * ctx, const char *args), (ctx, args), MPV_ERROR_GENERIC)                  \
    X(int, mpv_command_async, (mpv_handle * ctx, uint64_t reply_userdata, const char **args),                         \
      (ctx, reply_userdata, args), MPV_ERROR_GENERIC)                                                                 \
    X(int, mpv_command_node_async, (mpv_handle * ctx, uint64_t reply_userdata, mpv_node * args),                      \
      (ctx, reply_userdata, args), MPV_ERROR_GENERIC)                                                                 \
    X(void, mpv_abort_async_command, (mpv_handle * ctx, uint64_t reply_userdata), (ctx, reply_userdata), )            \
    X(int, mpv_set_property, (mpv_handle * ctx, const char *name, mpv_format format, void *data),                     \
      (ctx, name, format, data), MPV_ERROR_GENERIC)                                                                   \
    X(int, mpv_set_property_string, (mpv_handle * ctx, const char *name, const char *data),                           \
      (ctx, name, data), MPV_ERROR_GENERIC)                                                                           \
    X(int, mpv_set_property_async,                                                                                    \
      (mpv_handle * ctx, uint64_t reply_userdata, const char *name, mpv_format format, void *data),                   \
      (ctx, reply_userdata, name, format, data), MPV_ERROR_GENERIC)                                                   \
    X(int, mpv_get_property, (mpv_handle * ctx, const char *name, mpv_format format, void *data),                     \
      (ctx, name, format, data), MPV_ERROR_GENERIC)                                                                   \
    X(char *, mpv_get_property_string, (mpv_handle * ctx, const char *name), (ctx, name), nullptr)                    \
    X(char *, mpv_get_property_osd_string, (mpv_handle * ctx, const char *name), (ctx, name), nullptr)                \
    X(int, mpv_get_property_async, (mpv_handle * ctx, uint64_t reply_userdata, const char *name, mpv_format format),  \
      (ctx, reply_userdata, name, format), MPV_ERROR_GENERIC)                                                         \
    X(int, mpv_observe_property, (mpv_handle * mpv, uint64_t reply_userdata, const char *name, mpv_format format),    \
      (mpv, reply_userdata, name, format), MPV_ERROR_GENERIC)                                                         \
    X(int, mpv_unobserve_property, (mpv_handle * mpv, uint64_t registered_reply_userdata),                            \
      (mpv, registered_reply_userdata), MPV_ERROR_GENERIC)                                                            \
    X(const char *, mpv_event_name, (mpv_event_id event), (event), nullptr)                                           \
    X(int, mpv_event_to_node, (mpv_node * dst, mpv_event * src), (dst, src), MPV_ERROR_GENERIC)                       \
    X(int, mpv_request_event, (mpv_handle * ctx, mpv_event_id event, int enable), (ctx, event, enable),               \
      MPV_ERROR_GENERIC)                                                                                              \
    X(int, mpv_request_log_messages, (mpv_handle * ctx, const char *min_level), (ctx, min_level),                     \
      MPV_ERROR_GENERIC)                                                                                              \
    X(mpv_event *, mpv_wait_event, (mpv_handle * ctx, double timeout), (ctx, timeout), nullptr)                       \
    X(void, mpv_wakeup, (mpv_handle * ctx), (ctx), )                                                                  \
    X(void, mpv_set_wakeup_callback, (mpv_handle * ctx, void (*cb)(void *d), void *d), (ctx, cb, d), )                \
    X(void, mpv_wait_async_requests, (mpv_handle * ctx), (ctx), )                                                     \
    X(int, mpv_hook_add, (mpv_handle * ctx, uint64_t reply_userdata, const char *name, int priority),                 \
      (ctx, reply_userdata, name, priority), MPV_ERROR_GENERIC)                                                       \
    X(int, mpv_hook_continue, (mpv_handle * ctx, uint64_t id), (ctx, id), MPV_ERROR_GENERIC)                          \
    X(int, mpv_render_context_create, (mpv_render_context * *res, mpv_handle * mpv, mpv_render_param * params),       \
      (res, mpv, params), MPV_ERROR_GENERIC)                                                                          \
    X(int, mpv_render_context_set_parameter, (mpv_render_context * ctx, mpv_render_param param), (ctx, param),        \
      MPV_ERROR_GENERIC)                                                                                              \
    X(int, mpv_render_context_get_info, (mpv_render_context * ctx, mpv_render_param param), (ctx, param),             \
      MPV_ERROR_GENERIC)                                                                                              \
    X(void, mpv_render_context_set_update_callback,                                                                   \
      (mpv_render_context * ctx, mpv_render_update_fn callback, void *callback_ctx), (ctx, callback, callback_ctx), ) \
    X(uint64_t, mpv_render_context_update, (mpv_render_context * ctx), (ctx), 0)                                      \
    X(int, mpv_render_context_render, (mpv_render_context * ctx, mpv_render_param * params), (ctx, params),           \
      MPV_ERROR_GENERIC)                                                                                              \
    X(void, mpv_render_context_report_swap, (mpv_render_context * ctx), (ctx), )                                      \
    X(void, mpv_render_context_free, (mpv_render_context * ctx), (ctx), )                                             \
    X(int, mpv_stream_cb_add_ro,                                                                                      \
      (mpv_handle * ctx, const char *protocol, void *user_data, mpv_stream_cb_open_ro_fn open_fn),                    \
      (ctx, protocol, user_data, open_fn), MPV_ERROR_GENERIC)

// The bound entry points, resolved together on first use (thread-safe static initialisation).
struct Api
{
// The type comes from the declaration in libmpv's own headers, so a pointer cannot drift from the
// signature callers compile against. The `::` is needed because the member has the same name as
// the function. Null is what stays in every member when the library cannot be opened.
#define ZELVO_MPV_MEMBER(result, name, params, args, fallback) decltype(&::name) name = nullptr;
    // One row of the table yields three things: this member, its lookup in the constructor and the
    // exported function at the end of the file. A new entry point therefore needs only a new row.
    ZELVO_MPV_API(ZELVO_MPV_MEMBER)
#undef ZELVO_MPV_MEMBER
    bool loaded = false;

    // Runs once, inside the initialisation of the static in api(). Nothing called from here may
    // use an mpv_ function of this file: that would enter api() again while its static is still
    // being initialised, which is undefined behaviour.
    Api()
    {
        // A copy, so the lock is not held while the library is opened. This is the one place where
        // the name is read for binding, so a name set after the first libmpv call changes nothing.
        const std::string named = mpvlibrary::fileName();
        // A named file replaces the candidates, it is not put in front of them: when it cannot be
        // opened, the list has no second entry to fall back on.
        const std::vector<std::string> files = named.empty() ? mpvlibrary::candidates() : std::vector<std::string>{named};
        std::string file, error;
        // The handle is kept nowhere and not closed here, because the pointers taken from the
        // library must stay valid for as long as the program may call them.
        void *library = mpvlibrary::openFirst(files, &file, &error);
        // Leaving here keeps `loaded` false and the pointers null. The failure is final for this
        // process: the constructor does not run again, so the message appears once and later calls
        // go straight to their fallback.
        if (!library) {
            std::fprintf(stderr, "libmpv could not be loaded: %s\n", error.c_str());
            return;
        }
        // Cleared by the first missing entry point and never set again. The lookups go on
        // regardless, so the error output names every missing one: with two missing there are two
        // lines.
        bool complete = true;
// Here the plain `name` is the member being filled and `::name` the global function whose type it
// takes, while `#name` turns the same token into the string to look up, such as "mpv_create".
#define ZELVO_MPV_BIND(result, name, params, args, fallback)                        \
    name = reinterpret_cast<decltype(&::name)>(mpvlibrary::symbol(library, #name)); \
    if (!name) {                                                                    \
        std::fprintf(stderr, "libmpv has no entry point %s\n", #name);              \
        complete = false;                                                           \
    }
        // One missing function disables them all: even if mpv_create was found, its stub then
        // gives null. Adding a row for a newer libmpv function thus raises the oldest libmpv the
        // whole program accepts.
        ZELVO_MPV_API(ZELVO_MPV_BIND)
#undef ZELVO_MPV_BIND
        // A libmpv without one of the entry points above is older than the one this program was
        // built for: using it would call into nothing.
        loaded = complete;
    }
};

// Every stub goes through here, so whichever libmpv function is called first triggers the binding,
// on the calling thread.
const Api &api()
{
    // Threads that arrive during the first call wait until the constructor has finished.
    // Afterwards the object is const, so they read the pointers without a lock.
    static const Api bound;
    return bound;
}

}   // namespace

namespace mpvlibrary {

// Returns by value: the copy is made before the lock is released, so a later setFileName() cannot
// change the string under the caller.
std::string fileName()
{
    std::lock_guard lock(g_fileNameLock);
    return g_fileName;
}

// To have an effect it must run before the first call of any mpv_ function, even a harmless one
// like mpv_client_api_version, since that call already opens the library.
void setFileName(const char *fileName)
{
    std::lock_guard lock(g_fileNameLock);
    // Null is turned into the empty string, because a std::string must not be assigned a null
    // pointer. Both null and "" go back to the candidates.
    g_fileName = fileName ? fileName : "";
}

}   // namespace mpvlibrary

extern "C" {

// The parameter and argument lists are parenthesised in the table, so each passes as a single
// macro argument despite its commas. The mpv_wakeup row becomes `void mpv_wakeup(mpv_handle
// *ctx)`, ending in `return a.mpv_wakeup(ctx);`, which C++ allows for a void call. The check of
// `loaded` must come before that call, as the pointer may be null.
#define ZELVO_MPV_STUB(result, name, params, args, fallback) \
    result name params                                       \
    {                                                        \
        const Api &a = api();                                \
        if (!a.loaded)                                       \
            return failed<result>(fallback);                 \
        return a.name args;                                  \
    }
// Defines the functions the libmpv headers declare, with C linkage, so callers link against these
// and not against libmpv. A row whose types differ from the header's does not compile. Without
// libmpv, the calls that need no handle still answer: mpv_error_string gives its fixed text for
// any code, and mpv_free does nothing.
ZELVO_MPV_API(ZELVO_MPV_STUB)
#undef ZELVO_MPV_STUB

}   // extern "C"
