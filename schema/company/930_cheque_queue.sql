-- The cheques waiting for the cheque book. The approval of a loan and the conversion of a ledger
-- voucher record the cheques they pay by in their own commit; each is registered after that commit,
-- and its row is deleted in the same transaction of the cheque book's connection as the book's
-- writes, so that a cheque is registered once even when the request that recorded it ended before
-- it was: a later request registers the rows that wait. A cheque the book refused keeps its row,
-- flagged (blnRefused 1) with the book's reason in strNotice. strSource names what caused it: the
-- approved loan's GUID, or the ledger voucher's batch (its sources' PZGUID). The other columns are
-- the cheque as the book is handed it (see ChequeBook), blnNoWrite for a cheque that is started
-- and not written (a loan's). strWriter is the user of the request that recorded the cheque, whom the
-- book names as its writer whichever request registers it (Null in a row recorded before the column
-- existed: the registering request's user). Made only where it is missing, so that this file also
-- brings an account made before it up to date (see db::upgradeAccount).
CREATE TABLE IF NOT EXISTS KX_ChequeQueue (
  AutoID INTEGER PRIMARY KEY AUTOINCREMENT,
  strSource nvarchar(40) COLLATE NOCASE NOT NULL,
  blnNoWrite bit NOT NULL DEFAULT 0,
  cCode nvarchar(20) COLLATE NOCASE NOT NULL,
  cn_id nvarchar(30) COLLATE NOCASE NOT NULL,
  csettle nvarchar(10) COLLATE NOCASE NOT NULL,
  mc money NULL,
  bill_date datetime NULL,
  cremark nvarchar(200) COLLATE NOCASE NULL,
  cdept nvarchar(50) COLLATE NOCASE NULL,
  cperson nvarchar(40) COLLATE NOCASE NULL,
  cget nvarchar(60) COLLATE NOCASE NULL,
  blnRefused bit NOT NULL DEFAULT 0,
  strNotice nvarchar(2000) COLLATE NOCASE NULL
);
ALTER TABLE KX_ChequeQueue ADD COLUMN strWriter nvarchar(40) COLLATE NOCASE NULL;
