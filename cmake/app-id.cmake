# The software-centre id: the web domain reversed (kirela.example.org gives
# org.example.kirela). The desktop entry, icons and metainfo carry it.
string(REPLACE "." ";" _kirela_domain_parts "${KIRELA_WEB_DOMAIN}")
list(REVERSE _kirela_domain_parts)
list(JOIN _kirela_domain_parts "." _kirela_default_id)
set(KIRELA_APP_ID "${_kirela_default_id}" CACHE STRING
    "Reverse-DNS id of the application (desktop entry, icons, AppStream data)")
set(KIRELA_MAINTAINER "Kirela <kirela@example.org>" CACHE STRING
    "Maintainer of the Debian package")
