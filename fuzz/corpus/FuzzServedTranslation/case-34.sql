if exists(select 1 from tempdb..sysobjects where name=N'TB4DF44D00BF44FD5882' and xtype=N'U') drop table tempdb..TB4DF44D00BF44FD5882
GO
Select KX_ExpenVouch.strBill,KX_ExpenVouch.fltRate from KX_ExpenVouch Inner Join KX_BalanceInfo On KX_ExpenVouch.GUID=KX_BalanceInfo.ExpenGUID Where KX_BalanceInfo.GUID=N'{0E1F2A3B-0000-4000-8000-00000000000B}'
GO
select iotherused,bcal,nerror from foreigncurrency where cexch_name=N'人民币'
GO
SELECT KX_BalanceInfo.GUID as [iID],KX_BalanceInfo.strBillID as [cNoteNo],KX_ExpenVouch.dtLoanDate as [dVouchDate],KX_BalanceInfo.dblMoney as [iAmount_f],KX_ExpenVouch.strBill as [cExch_name],Cast(500 as money) as [iAmount],bank.cBAccount as [cNatBankAccount],KX_BalanceInfo.strRecAcc as [cBankAccount],KX_ExpenVouch.strPersonID as [cOperator],KX_ExpenVouch.fltRate as [iExchRate],KX_ExpenVouch.strUsed as [cDigest],KX_BalanceInfo.strBalanceID as [cSSCode],KX_ExpenVouch.strDepartID as [cDeptCode],KX_ExpenVouch.strItemClassID as [cItem_Class],KX_ExpenVouch.strItemID as [cItemCode],N'周建国' as [cPerson] into tempdb..TB4DF44D00BF44FD5882 from KX_ExpenVouch Inner Join KX_BalanceInfo On KX_ExpenVouch.GUID=KX_BalanceInfo.ExpenGUID Inner Join bank On KX_BalanceInfo.strPayBankID=bank.cBCode Inner Join foreigncurrency On KX_ExpenVouch.strBill=foreigncurrency.cexch_name Where KX_BalanceInfo.GUID=N'{0E1F2A3B-0000-4000-8000-00000000000B}'
