/*
 * Builds the two kinds of request; a GET keeps the empty default form.
 */
#include "engine/http/HttpRequest.h"

namespace engine {

HttpRequest HttpRequest::Get(std::string url)
{
    return HttpRequest(Method::Get, std::move(url));
}

HttpRequest HttpRequest::Post(std::string url, HttpForm form)
{
    HttpRequest request(Method::Post, std::move(url));
    request.m_Form = std::move(form);
    return request;
}

} // namespace engine
