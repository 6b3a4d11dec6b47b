#pragma once

#include "engine/http/HttpForm.h"

#include <cstdint>
#include <string>

namespace engine {

// What to send: a GET of an address with no body, or a POST of a form. A plain value; the client
// copies what it needs when the request is sent.
class HttpRequest
{
public:
    enum class Method
    {
        Get,
        Post
    };

    static HttpRequest Get(std::string url);
    static HttpRequest Post(std::string url, HttpForm form);

    Method RequestMethod() const { return m_Method; }
    const std::string& Url() const { return m_Url; }
    const HttpForm& Form() const { return m_Form; }

    // The largest response body accepted, in bytes; 0 means no limit (the default). A larger body
    // aborts the transfer, which then completes as a failure (see HttpResponse).
    std::uint64_t MaxBodyBytes() const { return m_MaxBodyBytes; }
    HttpRequest& SetMaxBodyBytes(std::uint64_t bytes)
    {
        m_MaxBodyBytes = bytes;
        return *this;
    }

private:
    HttpRequest(Method method, std::string url) : m_Method(method), m_Url(std::move(url)) {}

    Method m_Method = Method::Get;
    std::string m_Url;
    HttpForm m_Form;
    std::uint64_t m_MaxBodyBytes = 0;
};

} // namespace engine
