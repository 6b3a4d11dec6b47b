#include "engine/http/HttpClient.h"

#include "engine/core/Engine.h"

// The client's entry points, the same on every platform; the transfers themselves are the
// platform's HttpClient.cpp.
namespace engine {

HttpClient* HttpClient::Current()
{
    Engine* engine = Engine::Current();
    return engine ? &Of(*engine) : nullptr;
}

HttpTransfer HttpClient::Send(HttpRequest request, Callback onComplete)
{
    return Start(std::move(request), std::move(onComplete), false, {});
}

HttpTransfer HttpClient::Send(HttpRequest request, Callback onComplete, std::weak_ptr<void> owner)
{
    return Start(std::move(request), std::move(onComplete), true, std::move(owner));
}

} // namespace engine
