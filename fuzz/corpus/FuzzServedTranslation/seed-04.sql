select strName from KX_IOItem where strCode = N'7306'
GO
update KX_OperationType set strShowModel = N'abcd' where strCode = N'101' and ts = 7306
GO
insert into KX_LoanVouch (GUID, strVouchID, dblMoney) values (N'{B7306}', N'L7306', 7306.25)
GO
select strVouchID, dblMoney from KX_LoanVouch where AutoID = 4
