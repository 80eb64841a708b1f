#pragma once

#include <QString>
#include <functional>

// Who the operating system says the user is: the login name, and the
// Kerberos principal name when the program options ask for logins by it.
namespace OsUser {

// The login name: $USER, else the account the process runs as.
QString UserName();

// user@REALM: the login name with the realm of the default Kerberos
// credential (read with klist); empty when there is none.
QString PrincipalName();

using PrincipalLookup = std::function<QString()>;
// Replaces how PrincipalName finds the principal; an empty lookup restores
// klist.
void SetPrincipalLookup(PrincipalLookup lookup);

// An option text read as a boolean: "True"/"False" in any case, or a whole
// number (0 false, anything else true); empty (option not set) is false.
// Anything else throws Exception.
bool OptionToBool(const QString &text);

// The name to log in with under the options ADAuthentication and ADType:
// the principal name when both ask for it (type 3) and one is found,
// otherwise the login name. Throws Exception for option texts that are no
// boolean or number.
QString LoginName(const QString &adAuthentication, const std::function<QString()> &adType);

} // namespace OsUser
