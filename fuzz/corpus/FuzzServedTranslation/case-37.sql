SELECT inid, ccode, md, mc, csettle, cn_id, coutid, CASE WHEN coutno_id = (SELECT PZGUID FROM KX_ExpenVouch WHERE AutoID = 3) THEN 1 ELSE 0 END AS linked FROM GL_accvouch ORDER BY inid
GO
SELECT strVouchID, strMakerID, Cast(ts As money) AS ts FROM KX_ExpenVouch WHERE AutoID = 3
GO
SELECT cn_id, cCode, csettle, mc, bill_date, cremark, cdept, cperson, cget, bWritten, cSysID, cWriter FROM ChequeBook ORDER BY cn_id
GO
INSERT INTO KX_PzSet_IO (strOperatType, strIOItemCode, strCurrency, strSubject) VALUES ('301', NULL, '人民币', '1221')
