SELECT Count(*) AS n FROM KX_OperationType
GO
UPDATE Corvane_RowVersion SET value = 1000
GO
INSERT INTO KX_OperationType (intType,strCode,strName,strShowModel,strPrintModel) VALUES (1,'150','临时类型','21','22')
GO
SELECT cUser_Name,cPassword FROM vqsystem..UA_User WHERE cUser_ID='demo'
