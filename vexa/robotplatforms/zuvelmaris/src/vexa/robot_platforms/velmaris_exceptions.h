// The exceptions that platform operations throw. VelmarisErrorHandler maps each error code to one
// of them; the platforms also throw some directly with messages of their own. Catch
// ExceptionBase for all of them.
#pragma once

#include <string>

#include "system/exception_base.h"

// One class per failure kind; getClassName() names the class, which what() shows.
#define VEXA_VELMARIS_EXCEPTION_(Name)                              \
    class Name : public ::vexa::system::detail::ExceptionBase {     \
    public:                                                         \
        explicit Name(const std::string& message)                   \
            : ::vexa::system::detail::ExceptionBase(message) {}     \
        std::string getClassName() const override { return #Name; } \
    }

namespace vexa::robot_platforms {

// A wait for an operation ran out, or the socket reported a time-out.
VEXA_VELMARIS_EXCEPTION_(ConnectionTimeOutException);
// Connect was called on a connection that is already up.
VEXA_VELMARIS_EXCEPTION_(AlreadyConnectedException);
// The connection was reset or aborted while the request was pending.
VEXA_VELMARIS_EXCEPTION_(ConnectionLostException);
// The controller refused the request; also requests a transport does not authorise.
VEXA_VELMARIS_EXCEPTION_(UnauthorizedRequestException);
// The transport reported that the request itself timed out.
VEXA_VELMARIS_EXCEPTION_(RequestTimeOutException);
// The controller found no path.
VEXA_VELMARIS_EXCEPTION_(PathFindFailException);
// The controller or the transport does not offer the operation.
VEXA_VELMARIS_EXCEPTION_(UnsupportedCommandException);
// No usable reply, an unknown platform code, or a socket error without a class of its own.
VEXA_VELMARIS_EXCEPTION_(ConnectionFailException);
// A reply could not be decoded.
VEXA_VELMARIS_EXCEPTION_(ParseInvalidException);
// The controller rejected the arguments.
VEXA_VELMARIS_EXCEPTION_(InvalidArgumentsException);
// The controller lacks a resource for the operation.
VEXA_VELMARIS_EXCEPTION_(OutOfResourceException);
// The controller failed the operation.
VEXA_VELMARIS_EXCEPTION_(OperationFailException);
// HTTP status 400.
VEXA_VELMARIS_EXCEPTION_(HttpBadRequestException);
// HTTP status 401.
VEXA_VELMARIS_EXCEPTION_(HttpUnauthorizedException);
// HTTP status 403.
VEXA_VELMARIS_EXCEPTION_(HttpForbiddenException);
// HTTP status 404.
VEXA_VELMARIS_EXCEPTION_(HttpNotFoundException);
// HTTP status 500, and other error statuses the REST transport does not name.
VEXA_VELMARIS_EXCEPTION_(HttpInternalServerErrorException);
// HTTP status 504.
VEXA_VELMARIS_EXCEPTION_(HttpGatewayTimeoutException);

}  // namespace vexa::robot_platforms

#undef VEXA_VELMARIS_EXCEPTION_
