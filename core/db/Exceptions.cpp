#include "Exceptions.h"

Exception::Exception(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

void Abort() { throw EAbort(); }

EDatabaseError::EDatabaseError(QString message, QString sqlState, QString query,
                               QString detail)
    : Exception(std::move(message)), m_sqlState(std::move(sqlState)),
      m_query(std::move(query)), m_detail(std::move(detail)) {}

bool EDatabaseError::IsConnectionFailure() const {
  return m_sqlState.startsWith(QLatin1String("08")) ||
         m_sqlState == QLatin1String("57P01") || // admin_shutdown
         m_sqlState == QLatin1String("57P02") || // crash_shutdown
         m_sqlState == QLatin1String("57P03");   // cannot_connect_now
}
