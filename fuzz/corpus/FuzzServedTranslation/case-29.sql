SELECT top 1 strIOItemCode FROM KX_Expense Where strIOItemCode = N'203'
GO
insert into KX_IOItem(strcode,strname,strtypecode,strupcode,blnend)values(N'20301',N'餐费',N'202',N'203',1)
GO
Update KX_IOItem Set blnEnd = 0 Where strCode = N'203'
GO
select KX_IOItem.strcode as strcode,KX_IOItem.strname as strname,KX_IOItem.strtypecode as strtypecode,KX_OperationType.strname as strtypename,KX_IOItem.strupcode as strupcode,cast(KX_IOItem.ts As money) as ts from KX_IOItem left join KX_OperationType on KX_OperationType.strcode=KX_IOItem.strtypecode where KX_IOItem.strcode=N'20301'
